# Writes mclust.S: planted clusters, and the classifications and criteria
# that scipy's linkage (and a numpy evaluation of the sum-of-squares
# criterion) give for them.  Run: python3 make_mclust.py > mclust.S
import numpy as np
from scipy.cluster.hierarchy import linkage, fcluster
from scipy.spatial.distance import pdist

rng = np.random.default_rng(7)
centres = np.array([[0, 0], [6, 0], [0, 6]])
x = np.vstack([c + rng.normal(0, 0.7, (6, 2)) for c in centres]).round(2)
n, p = x.shape
xf = x.astype(np.float32).astype(float)
half = 0.5 * pdist(xf) ** 2


def parts(z, ks):
    out = []
    for k in ks:
        lab = fcluster(z, k, "maxclust")
        first = {}
        out.append([first.setdefault(l, len(first) + 1) for l in lab])
    return out


def svec(v):
    return "c(" + ", ".join(str(a) for a in v) + ")"


ks = [2, 3, 4, 5]
print("# Model-based agglomeration against scipy: the linkages' partitions from")
print("# fcluster(maxclust), and the sum-of-squares criterion written out from")
print("# ward's merge heights.  Written by make_mclust.py; do not edit.")
print("x <- matrix(" + svec(list(x.T.ravel())) + ", %d, %d)" % (n, p))
print("parts <- function(tree, ks) { z <- mclass(tree, ks); apply(z, 2, function(l) match(l, unique(l))) }")
runs = [("single", linkage(xf, "single")), ("complete", linkage(xf, "complete")),
        ("centroid", linkage(xf, "centroid")), ("weighted-average", linkage(half, "weighted")),
        ("group-average", linkage(half, "average")), ("sum of squares", linkage(xf, "ward"))]
# Every cut that fcluster can make exactly (tied heights leave some out)
# and the merged sizes in stage order: the same hierarchy, merge for merge.
print("refs <- list()")
for name, z in runs:
    cuts = [k for k in range(2, n) if len(set(fcluster(z, k, "maxclust"))) == k]
    ref = np.array(parts(z, cuts)).T
    print('refs[["%s"]] <- list(cuts = %s, parts = matrix(%s, %d, %d), size = %s)'
          % (name, svec(cuts), svec(list(ref.T.ravel())), n, len(cuts), svec(list(z[:, 3].astype(int)))))
print("for(m in names(refs)) {")
print("\tt <- mclust(x, method = m)")
print("\tr <- refs[[m]]")
print("\tcat(m, length(r$cuts), all(parts(t, r$cuts) == r$parts), all(t$size == r$size), \"\\n\")")
print("}")
# Criterion of model 4: W after each merge from ward's heights, the
# increments n p (ln(W_s + h) - ln(W_{s-1} + h)) - 2p (ln(p n_m) + 1.5),
# cumulated from the last stage; h the resolution of the default digits.
z = linkage(xf, "ward")
w = np.cumsum(z[:, 2] ** 2 / 2)
# The resolution: each variable's third significant digit at the size of
# its largest value (mclust's default digits), the largest over the variables.
hres = max(10.0 ** (np.floor(np.log10(np.abs(xf[:, j]).max())) + 1 - 3) for j in range(xf.shape[1]))
prev = np.concatenate([[0], w[:-1]])
inc = n * p * (np.log(w + hres) - np.log(prev + hres)) - 2 * p * (np.log(p * z[:, 3]) + 1.5)
crit = np.cumsum(inc[::-1])[::-1]
print("ref <- " + svec(["%.9g" % c for c in crit]))
print('t <- mclust(x, method = "sum of squares")')
print("all(abs(t$crit - ref) <= 1e-4 * abs(ref))")
print("t$size")
print("mclass(t, 3)")
# Ties: four points on a square have equal costs, so the tree follows the
# seed: the same under the same seed, and the seed moves on.
print("sq <- matrix(c(0, 1, 0, 1, 0, 0, 1, 1), 4, 2)")
print("set.seed(3); a <- mclust(sq, method = \"single\")$merge; s1 <- .Random.seed")
print("set.seed(3); b <- mclust(sq, method = \"single\")$merge")
print("all(a == b)")
print("set.seed(3); any(s1 != .Random.seed)")
# What users get wrong.
print("r <- try(mclust(x[1:2, ], method = \"sum of squares\"))")
print("r <- try(mclust(rbind(x, c(NA, 1)), method = \"single\"))")
print("r <- try(mclust(x, method = \"no such\"))")
print("r <- try(mclass(t, 0))")
# The covariance models written out: a greedy agglomeration in double
# precision that takes the merge of the smallest price each time (for
# models 1, 2, 3 and 5 the increase of the summed cluster terms); the
# stage criteria cumulated from the end, and the partitions at ks.
def greedy(price, stage):
    cl = [[i] for i in range(n)]
    incs, snaps = [], {}
    while len(cl) > 1:
        best = None
        for a in range(len(cl)):
            for b in range(a + 1, len(cl)):
                d = price(cl, a, b)
                if best is None or d < best[0]:
                    best = (d, a, b)
        d, a, b = best
        ncur = len(cl)
        cl[a] = cl[a] + cl[b]
        del cl[b]
        incs.append(stage(d, cl, ncur, len(cl[a])))
        if len(cl) in ks:
            lab = np.zeros(n, int)
            for g, c in enumerate(cl):
                lab[c] = g
            first = {}
            snaps[len(cl)] = [first.setdefault(l, len(first) + 1) for l in lab]
    return np.cumsum(np.array(incs)[::-1])[::-1], snaps
def increase(term):
    return lambda cl, a, b: term(cl[a] + cl[b]) - term(cl[a]) - term(cl[b])
def penalised(mult, npar2):
    return lambda d, cl, ncur, nm: mult * d - npar2 * (np.log(p * nm) + 1.5)
def scatter(idx):
    pts = xf[idx]
    d = pts - pts.mean(0)
    return d.T @ d
# Model 3: terms n ln((t + h)/n), t the scatter's trace, singletons ln h.
def sph(idx):
    return len(idx) * np.log((np.trace(scatter(idx)) + hres) / len(idx))
# Models 1 and 2: the eigen-trace of a cluster is the sum of its scatter's
# eigenvalues, largest first, each over its shape value.  Model 1 takes the
# terms n ln((tau + h)/n) (singletons ln h), its stage criterion p times the
# increase; model 2 the summed traces, its criterion the change of
# n p ln(a + h) + S/a, a the mean over the clusters before the merge of the
# largest eigenvalue per member (0 for singletons), S the summed traces.
shape = np.array([1.0] + [0.2] * (p - 1))
def eig_trace(idx):
    ev = np.sort(np.linalg.eigvalsh(scatter(idx)))[::-1]
    return (ev / shape).sum(), ev[0]
def term1(idx):
    if len(idx) == 1:
        return np.log(hres)
    return len(idx) * np.log((eig_trace(idx)[0] + hres) / len(idx))
def term2(idx):
    return 0.0 if len(idx) == 1 else eig_trace(idx)[0]
state2 = {"prev": n * p * np.log(hres) + 1}
def stage2(d, cl, ncur, nm):
    multi = [c for c in cl if len(c) > 1]
    a = sum(eig_trace(c)[1] / len(c) for c in multi) / ncur
    s = sum(eig_trace(c)[0] for c in multi)
    v = n * p * np.log(a + hres) + s / a
    inc = v - state2["prev"] - (4 * p - 2) * (np.log(p * nm) + 1.5)
    state2["prev"] = v
    return inc
# Model 5: the term n ln(det(R/n) + (tr R + h)/n), R the scatter.
def term5(idx):
    if len(idx) == 1:
        return np.log(hres)
    r = scatter(idx) / len(idx)
    return len(idx) * np.log(np.linalg.det(r) + np.trace(r) + hres / len(idx))
# Model 6: one criterion ln(det P + tr P + h) of the pooled scatter P; the
# price of a merge is that criterion after it, the stage criterion n times
# its change (from ln h with every observation alone).
def crit6(cl, a, b):
    rest = [c for g, c in enumerate(cl) if g != a and g != b] + [cl[a] + cl[b]]
    pm = sum((scatter(c) for c in rest if len(c) > 1), np.zeros((p, p)))
    return np.log(np.linalg.det(pm) + np.trace(pm) + hres)
state6 = {"prev": np.log(hres)}
def stage6(v, cl, ncur, nm):
    inc = n * (v - state6["prev"]) - 2 * p * (np.log(p * nm) + 1.5)
    state6["prev"] = v
    return inc
for name, price, stage in [("spherical", increase(sph), penalised(1, 2 * p + 2)),
                           ("shape-fixed", increase(term1), penalised(p, 4 * p)),
                           ("shape-fixed equal-volume", increase(term2), stage2),
                           ("unconstrained", increase(term5), penalised(1, 6 * p - 2)),
                           ("equal-covariance", crit6, stage6)]:
    crit, snaps = greedy(price, stage)
    print("ref <- matrix(%s, %d, %d)" % (svec([v for k in ks for v in snaps[k]]), n, len(ks)))
    print('t <- mclust(x, method = "%s")' % name)
    print("all(parts(t, %s) == ref)" % svec(ks))
    print("ref <- " + svec(["%.9g" % c for c in crit]))
    print("all(abs(t$crit - ref) <= 1e-4 * abs(ref))")
    # The number of clusters the criterion prefers among 1 .. 9 (the single
    # cluster counting 0), and mclass without a number cutting there.
    best = 1 + int(np.argmax([0] + [crit[n - k] for k in range(2, 10)]))
    print("c(summary(t)$best == %d, all(mclass(t) == mclass(t, %d)))" % (best, best))
# The default method is the shape-fixed model; model 6 needs only two
# observations, the others three.
print('all(mclust(x)$merge == mclust(x, method = "shape-fixed")$merge)')
print('mclust(x[1:2, ], method = "equal-covariance")$merge')
print('r <- try(mclust(x[1:2, ]))')
# A workspace past the 32-bit range is refused by its size, before the call.
print('r <- try(mclust(matrix(0, 50000, 2)))')
print('r <- try(mclass(mclust(x, method = "single")))')
# What print and summary show, on a tree small enough to check by hand.
print('t4 <- mclust(matrix(c(0, 1, 10, 12, 0, 0, 0, 0), 4, 2), method = "sum of squares")')
print("t4")
print("summary(t4)")
print("mclass(t4, 1:3)")
# Two well-separated planted clusters under the default method: pairs form
# inside both before they grow (single points are not chained onto one
# cluster), and the criterion prefers the two planted clusters.
w = np.vstack([rng.normal(0, 1, (10, 2)), rng.normal(10, 1, (10, 2))]).round(3)
print("w <- matrix(" + svec(list(w.T.ravel())) + ", 20, 2)")
print("t <- mclust(w)")
print("pairs <- sum(t$merge[1:10, 1] < 0 & t$merge[1:10, 2] < 0)")
print("c(pairs > 2, summary(t)$best == 2, all(mclass(t, 2) == rep(1:2, c(10, 10))))")

