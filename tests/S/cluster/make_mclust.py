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
# cumulated from the last stage; h = 1e-7 (digits 7, unit scale).
z = linkage(xf, "ward")
w = np.cumsum(z[:, 2] ** 2 / 2)
hres = 1e-7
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
# Model 3 written out: a greedy agglomeration in double precision on the
# terms n ln((t + h)/n) (t the scatter, singletons ln h), taking the
# smallest increase each time; its stage criteria and partitions.
def sph(idx):
    pts = xf[idx]
    t = ((pts - pts.mean(0)) ** 2).sum()
    return len(idx) * np.log((t + hres) / len(idx))
cl = [[i] for i in range(n)]
incs, snaps = [], {}
while len(cl) > 1:
    best = None
    for a in range(len(cl)):
        for b in range(a + 1, len(cl)):
            d = sph(cl[a] + cl[b]) - sph(cl[a]) - sph(cl[b])
            if best is None or d < best[0]:
                best = (d, a, b)
    d, a, b = best
    cl[a] = cl[a] + cl[b]
    del cl[b]
    incs.append(d - (2 * p + 2) * (np.log(p * len(cl[a])) + 1.5))
    if len(cl) in ks:
        lab = np.zeros(n, int)
        for g, c in enumerate(cl):
            lab[c] = g
        first = {}
        snaps[len(cl)] = [first.setdefault(l, len(first) + 1) for l in lab]
crit = np.cumsum(np.array(incs)[::-1])[::-1]
print("ref <- matrix(%s, %d, %d)" % (svec([v for k in ks for v in snaps[k]]), n, len(ks)))
print('t <- mclust(x, method = "spherical")')
print("all(parts(t, %s) == ref)" % svec(ks))
print("ref <- " + svec(["%.9g" % c for c in crit]))
print("all(abs(t$crit - ref) <= 1e-4 * abs(ref))")
# What print and summary show, on a tree small enough to check by hand.
print('t4 <- mclust(matrix(c(0, 1, 10, 12, 0, 0, 0, 0), 4, 2), method = "sum of squares")')
print("t4")
print("summary(t4)")
print("mclass(t4, 1:3)")
