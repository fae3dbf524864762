# Writes mclust_noise.S: three planted clusters and four far points, run
# through the noise forms of models 1, 3, 4 and 5.  The reference is a greedy
# agglomeration in double precision on the noise criterion written out
# here: with S the summed terms of the clusters of two or more (singletons
# count 0) and q the singletons, model 3 gives p S + (n - q) c - G(q), model
# 1 p S + (n - q)(c + sum ln shape) - G(q), model 5 (n - q) p + S - G(q),
# model 4 (its terms the scatters) N (1 + ln((S + h)/N)) - G(q), N = (n - q) p,
# with c = p (1 - ln p) and G(q) = 2q (ln q - ln V + 1), V the volume of
# the data's box; each stage takes the merge of the smallest criterion, its
# increment the change less the penalty.  Run: python3 make_mclust_noise.py > mclust_noise.S
import numpy as np

rng = np.random.default_rng(7)
centres = np.array([[0, 0], [6, 0], [0, 6]])
x = np.vstack([c + rng.normal(0, 0.7, (6, 2)) for c in centres]).round(2)
x = np.vstack([x, [[-30.5, 40.2], [40.4, -30.1], [45.1, 45.7], [-35.3, -35.4]]])
n, p = x.shape
xf = x.astype(np.float32).astype(float)
hres = 1e-7
shape = np.array([1.0, 0.2])
csph = p * (1 - np.log(p))
logvol = np.log(np.prod(xf.max(0) - xf.min(0)))
ks = [3, 7]


def svec(v):
    return "c(" + ", ".join(str(a) for a in v) + ")"


def scatter(idx):
    d = xf[idx] - xf[idx].mean(0)
    return d.T @ d


def g(q):
    return 0.0 if q == 0 else 2 * q * (np.log(q) - logvol + 1)


def t3(idx):
    return len(idx) * np.log((np.trace(scatter(idx)) + hres) / len(idx))


def t1(idx):
    ev = np.sort(np.linalg.eigvalsh(scatter(idx)))[::-1]
    return len(idx) * np.log(((ev / shape).sum() + hres) / len(idx))


def t5(idx):
    r = scatter(idx) / len(idx)
    return len(idx) * np.log(np.linalg.det(r) + np.trace(r) + hres / len(idx))


def labels(cl):
    """Cluster numbers by first appearance, singletons (the noise) 0."""
    lab, first = np.zeros(n, int), {}
    for i in range(n):
        c = next(c for c in cl if i in c)
        lab[i] = 0 if len(c) == 1 else first.setdefault(min(c), len(first) + 1)
    return list(lab)


models = [("spherical", t3, lambda s, q: p * s + (n - q) * csph - g(q), 2 * p + 2),
          ("shape-fixed", t1, lambda s, q: p * s + (n - q) * (csph + np.log(shape).sum()) - g(q), 4 * p),
          ("unconstrained", t5, lambda s, q: (n - q) * p + s - g(q), 6 * p - 2),
          ("sum of squares", lambda idx: np.trace(scatter(idx)),
           lambda s, q: (n - q) * p * (1 + np.log((s + hres) / ((n - q) * p))) - g(q), 2 * p)]

print("# The noise forms against a greedy agglomeration on the noise criterion")
print("# in double precision; the far points stay alone and cut as noise (0).")
print("# Written by make_mclust_noise.py; do not edit.")
print("x <- matrix(" + svec(list(x.T.ravel())) + ", %d, %d)" % (n, p))
for name, term, crit_of, npar2 in models:
    cl = [[i] for i in range(n)]
    tval = lambda c: 0.0 if len(c) == 1 else term(c)
    prev, incs, snaps = -g(n), [], {}
    far = None  # clusters left when a far point first joins another
    while len(cl) > 1:
        s = sum(tval(c) for c in cl)
        q = sum(len(c) == 1 for c in cl)
        best = None
        for a in range(len(cl)):
            for b in range(a + 1, len(cl)):
                s2 = s - tval(cl[a]) - tval(cl[b]) + term(cl[a] + cl[b])
                q2 = q - (len(cl[a]) == 1) - (len(cl[b]) == 1)
                z = crit_of(s2, q2)
                if best is None or z < best[0]:
                    best = (z, a, b)
        z, a, b = best
        if far is None and max(cl[a] + cl[b]) >= 18:
            far = len(cl)
            snaps[far] = labels(cl)
        cl[a] = cl[a] + cl[b]
        del cl[b]
        incs.append(z - prev - npar2 * (np.log(p * len(cl[a])) + 1.5))
        prev = z
        if len(cl) in ks:
            snaps[len(cl)] = labels(cl)
    crit = np.cumsum(np.array(incs)[::-1])[::-1]
    cuts = ks + [far]
    print('t <- mclust(x, method = "%s", noise = T)' % name)
    print("want <- matrix(%s, %d, %d)" % (svec([v for k in cuts for v in snaps[k]]), n, len(cuts)))
    print("cut <- mclass(t, %s)" % svec(cuts))
    print("ref <- " + svec(["%.9g" % c for c in crit]))
    print('cat("%s", all(cut == want), all(abs(t$crit - ref) <= 1e-4 * abs(ref)), "\\n")' % name)
print("cut[, 3]")
print('r <- try(mclust(x, method = "S", noise = T))')
print('r <- try(mclust(cbind(x, 1), method = "spherical", noise = T))')
