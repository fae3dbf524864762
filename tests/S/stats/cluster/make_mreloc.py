# Writes mreloc.S: three planted clusters with a tenth of the labels moved
# to a wrong group; relocation under each covariance model must give the
# planted classification back, with the model's criterion of it as
# written out here in double precision.  Run: python3 make_mreloc.py > mreloc.S
import numpy as np

rng = np.random.default_rng(11)
centres = np.array([[0, 0], [8, 0], [0, 8]])
x = np.vstack([c + rng.normal(0, 0.8, (20, 2)) for c in centres]).round(2)
n, p = x.shape
xf = x.astype(np.float32).astype(float)
truth = np.repeat([1, 2, 3], 20)
moved = truth.copy()
swap = rng.choice(n, 6, replace=False)
for i in swap:
    moved[i] = truth[i] % 3 + 1
hres = 1e-7
shape = np.array([1.0, 0.2])


def svec(v):
    return "c(" + ", ".join(str(a) for a in v) + ")"


def scatter(idx):
    d = xf[idx] - xf[idx].mean(0)
    return d.T @ d


def groups():
    return [np.where(truth == g)[0] for g in (1, 2, 3)]


def eig_trace(idx):
    ev = np.sort(np.linalg.eigvalsh(scatter(idx)))[::-1]
    return (ev / shape).sum()


# The criterion each model's relocation lowers, for the planted groups
# (all have more members than variables).
crit = {
    "shape-fixed": sum(len(g) * np.log((eig_trace(g) + hres) / len(g)) for g in groups()),
    "shape-fixed equal-volume": sum(eig_trace(g) for g in groups()),
    "spherical": sum(len(g) * np.log((np.trace(scatter(g)) + hres) / len(g)) for g in groups()),
    "sum of squares": sum(np.trace(scatter(g)) for g in groups()),
    "unconstrained": sum(len(g) * np.log(np.linalg.det(scatter(g) / len(g)) + (np.trace(scatter(g)) + hres) / len(g))
                         for g in groups()),
}
pm = sum(scatter(g) for g in groups())
crit["equal-covariance"] = np.log(np.linalg.det(pm) + np.trace(pm) + hres)

print("# Relocation repairs a classification with a tenth of its labels moved,")
print("# under every covariance model; the criteria are written out from the")
print("# models' terms in double precision.  Written by make_mreloc.py; do not edit.")
print("x <- matrix(" + svec(list(x.T.ravel())) + ", %d, %d)" % (n, p))
print("truth <- " + svec(list(truth)))
print("moved <- " + svec(list(moved)))
print("sum(moved != truth)")
for name, c in crit.items():
    print('set.seed(5); r <- mreloc(x, moved, method = "%s")' % name)
    print('cat("%s", all(r$classification == truth), abs(r$crit - %.9g) <= 1e-4 * abs(%.9g), "\\n")'
          % (name, c, c))
# The noise forms of models 1, 3, 4 and 5: three far points given as groups
# of their own are the noise; the moved labels are repaired and the far
# points stay alone.  (Their criterion counts the noise as it stood at the
# start and so depends on the moves made, not on the classification alone:
# only the classification is compared.)
far = np.array([[-20.0, 25.0], [30.0, -18.0], [28.0, 27.0]])
print("xn <- rbind(x, matrix(%s, 3, 2))" % svec(list(far.T.ravel())))
for name in ["shape-fixed", "spherical", "sum of squares", "unconstrained"]:
    print('set.seed(5); r <- mreloc(xn, c(moved, 4, 5, 6), method = "%s", noise = T)' % name)
    print('cat("%s noise", all(r$classification == c(truth, 4, 5, 6)), "\\n")' % name)
# Models 2 and 6 keep no start-dependent noise count once every move is
# between groups of several members, so their criterion of the repaired
# classification is written out too: model 2's eigen-traces over the
# volume estimate (the mean over all six groups of each one's largest
# eigenvalue per member, 0 for the far points) and model 6's pooled
# criterion over the 60 clustered points, both less G(3) of the noise.
# Model 2 is given the round shape of these clusters: under the default
# shape (1, 0.2) the planted classes are no local minimum of its noise
# criterion (a far member inflates the volume estimate), which the greedy
# check below confirms is not the case with shape (1, 1).
xnf = np.vstack([xf, far])
logvol = np.log(np.prod(xnf.max(0) - xnf.min(0)))


def G(q):
    return 0 if q == 0 else 2 * q * (np.log(q) - logvol + 1)


def volume_crit(cl, sh):
    s = l = 0
    q = 0
    for g in np.unique(cl):
        idx = np.where(cl == g)[0]
        if len(idx) == 1:
            q += 1
            continue
        d = xnf[idx] - xnf[idx].mean(0)
        ev = np.sort(np.linalg.eigvalsh(d.T @ d))[::-1]
        s += (ev / sh).sum()
        l += ev[0] / len(idx)
    a = l / len(np.unique(cl))
    return s / (a - hres) + (p * np.log(a + hres) + np.log(sh).sum()) * (len(cl) - q) - G(q)


round_shape = np.array([1.0, 1.0])
planted = np.r_[truth, 4, 5, 6]
# Greedy: the best single move while one lowers the criterion must lead
# from the moved labels to the planted ones.
cl = np.r_[moved, 4, 5, 6]
while True:
    c0 = volume_crit(cl, round_shape)
    best = min(((volume_crit(np.where(np.arange(len(cl)) == i, h, cl), round_shape), i, h)
                for i in range(len(cl)) for h in range(1, 7) if h != cl[i]))
    if best[0] >= c0:
        break
    cl[best[1]] = best[2]
assert (cl == planted).all()
noise_crit = {
    "shape-fixed equal-volume": volume_crit(planted, round_shape),
    "equal-covariance": 60 * (crit["equal-covariance"] + p * (1 + np.log(60))) - G(3),
}
extra = {"shape-fixed equal-volume": ", shape = c(1, 1)", "equal-covariance": ""}
for name, c in noise_crit.items():
    print('set.seed(5); r <- mreloc(xn, c(moved, 4, 5, 6), method = "%s", noise = T%s)' % (name, extra[name]))
    print('cat("%s noise", all(r$classification == c(truth, 4, 5, 6)), abs(r$crit - %.9g) <= 1e-4 * abs(%.9g), "\\n")'
          % (name, c, c))
# Labels other than 1..K come back as given; the same seed, the same result.
print('set.seed(5); r <- mreloc(x, c("a", "b", "c")[moved], method = "spherical")')
print('all(r$classification == c("a", "b", "c")[truth])')
print('set.seed(9); a <- mreloc(x, moved, maxit = 5)$classification')
print('set.seed(9); b <- mreloc(x, moved, maxit = 5)$classification')
print("all(a == b)")
# One group: nothing to move.
print("mreloc(x[1:5, ], rep(1, 5))")
# What users get wrong.
print("r <- try(mreloc(x, ifelse(moved == 2, 3, moved)))")
print("r <- try(mreloc(x, moved[-1]))")
print('r <- try(mreloc(x, moved, method = "single"))')
print('r <- try(mreloc(cbind(xn, 1), c(moved, 4, 5, 6), method = "S", noise = T))')
print("r <- try(mreloc(rbind(x, c(NA, 1)), c(moved, 1)))")
# Model 2's noise form with groups of identical points has no volume
# estimate above the resolution: the relocation stops with a warning and
# the classification as it stood (last, so that the warning shows at the
# same place in a batch and piped).
print("xf <- rbind(matrix(0, 3, 2), matrix(5, 3, 2), c(10, -3))")
print('mreloc(xf, c(1, 1, 2, 2, 2, 1, 3), method = "S", noise = T)')
