# Writes mclust_noise.S: three planted clusters and four far points, run
# through the noise forms of the six covariance models.  The reference is a greedy
# agglomeration in double precision on the noise criterion written out
# here: with S the summed terms of the clusters of two or more (singletons
# count 0) and q the singletons, model 3 gives p S + (n - q) c - G(q), model
# 1 p S + (n - q)(c + sum ln shape) - G(q), model 5 (n - q) p + S - G(q),
# model 4 (its terms the scatters) N (1 + ln((S + h)/N)) - G(q), N = (n - q) p,
# model 6 N' (ln(det P + tr P + h) + p (1 + ln N')) - G(q), P the pooled
# scatter and N' = n - q,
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
# The resolution: each variable's third significant digit at the size of
# its largest value (mclust's default digits), the largest over the variables.
hres = max(10.0 ** (np.floor(np.log10(np.abs(xf[:, j]).max())) + 1 - 3) for j in range(xf.shape[1]))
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
           lambda s, q: (n - q) * p * (1 + np.log((s + hres) / ((n - q) * p))) - g(q), 2 * p),
          ("equal-covariance", None, lambda cs, q: pooled(cs, q), 2 * p)]


def pooled(cs, q):
    """Model 6: N (ln(det P + tr P + h) + p (1 + ln N)) - G(q), P the pooled
    scatter of the clusters of two or more, N the observations in them."""
    pm = sum((scatter(c) for c in cs if len(c) > 1), np.zeros((p, p)))
    nc = n - q
    return nc * (np.log(np.linalg.det(pm) + np.trace(pm) + hres) + p * (1 + np.log(nc))) - g(q)

print("# The noise forms against a greedy agglomeration on the noise criterion")
print("# in double precision; the far points stay alone and cut as noise (0).")
print("# Written by make_mclust_noise.py; do not edit.")
print("x <- matrix(" + svec(list(x.T.ravel())) + ", %d, %d)" % (n, p))


def greedy(price, settle, npar2):
    """Merges by the smallest price(clusters after, their singletons); the
    stage's criterion settle(clusters, price of the merge).  The stage
    increments cumulated from the end, the cuts at ks and at the last
    stage before a far point joins anything."""
    cl = [[i] for i in range(n)]
    prev, incs, snaps, far = -g(n), [], {}, None
    while len(cl) > 1:
        best = None
        for a in range(len(cl)):
            for b in range(a + 1, len(cl)):
                after = [c for j, c in enumerate(cl) if j != a and j != b] + [cl[a] + cl[b]]
                z = price(after, sum(len(c) == 1 for c in after))
                if best is None or z < best[0]:
                    best = (z, a, b)
        z, a, b = best
        if far is None and max(cl[a] + cl[b]) >= 18:
            far = len(cl)
            snaps[far] = labels(cl)
        cl[a] = cl[a] + cl[b]
        del cl[b]
        z = settle(cl, z)
        incs.append(z - prev - npar2 * (np.log(p * len(cl[a])) + 1.5))
        prev = z
        if len(cl) in ks:
            snaps[len(cl)] = labels(cl)
    return np.cumsum(np.array(incs)[::-1])[::-1], snaps, ks + [far]


def show(name, crit, snaps, cuts):
    print('t <- mclust(x, method = "%s", noise = T)' % name)
    print("want <- matrix(%s, %d, %d)" % (svec([v for k in cuts for v in snaps[k]]), n, len(cuts)))
    print("cut <- mclass(t, %s)" % svec(cuts))
    print("ref <- " + svec(["%.9g" % c for c in crit]))
    print('cat("%s", all(cut == want), all(abs(t$crit - ref) <= 1e-4 * abs(ref)), "\\n")' % name)


for name, term, crit_of, npar2 in models:
    tval = (lambda term: lambda c: 0.0 if len(c) == 1 else term(c))(term)
    price = crit_of if term is None else (lambda tv, co: lambda cs, q: co(sum(tv(c) for c in cs), q))(tval, crit_of)
    show(name, *greedy(price, lambda cl, z: z, npar2))
# Model 2 prices candidates with the volume estimate a of the last merge
# (the first merge by the pair's trace alone), and gives each stage the
# criterion (n - q)(p ln(a + h) + sum ln shape) + S/a - G(q) with a afresh:
# the mean over the clusters of two or more of the largest eigenvalue per
# member, S their summed eigen-traces.
def eig2(idx):
    ev = np.sort(np.linalg.eigvalsh(scatter(idx)))[::-1]
    return (ev / shape).sum(), ev[0] / len(idx)
def crit2(s, a, q):
    return (n - q) * (p * np.log(a + hres) + np.log(shape).sum()) + s / a - g(q)
volume = {"a": None}
def price2(cs, q):
    s2 = sum(eig2(c)[0] for c in cs if len(c) > 1)
    return s2 if volume["a"] is None else crit2(s2, volume["a"], q)
def settle2(cl, z):
    multi = [c for c in cl if len(c) > 1]
    volume["a"] = sum(eig2(c)[1] for c in multi) / len(multi)
    return crit2(sum(eig2(c)[0] for c in multi), volume["a"], sum(len(c) == 1 for c in cl))
show("shape-fixed equal-volume", *greedy(price2, settle2, 4 * p - 2))
print("cut[, 3]")
print('r <- try(mclust(cbind(x, 1), method = "spherical", noise = T))')
