#!/usr/bin/env python3
# Writes ../step_aic.S: step on a five-variable lm, both directions from the
# full model, against a greedy AIC search in numpy (n log(RSS/n) + 2 edf,
# each step the best single drop or add, stopping when none lowers it).
# Run from this folder: python3 gen_step.py
import os
import numpy as np

rng = np.random.default_rng(625)
n = 40
X = np.round(rng.normal(size=(n, 5)), 4)
y = np.round(1 + 2 * X[:, 0] - 1.5 * X[:, 2] + 0.4 * X[:, 3] + rng.normal(size=n), 4)

def aic(cols):
    A = np.column_stack([np.ones(n)] + [X[:, j] for j in sorted(cols)])
    r = y - A @ np.linalg.lstsq(A, y, rcond=None)[0]
    return n * np.log(r @ r / n) + 2 * A.shape[1]

def greedy(start, forward_only=False):
    cur = set(start)
    best = aic(cur)
    while True:
        moves = [cur | {j} for j in range(5) if j not in cur]
        if not forward_only:
            moves += [cur - {j} for j in cur]
        scores = [aic(m) for m in moves]
        if not moves or min(scores) >= best:
            return cur, best
        i = int(np.argmin(scores))
        cur, best = moves[i], scores[i]

both, both_aic = greedy(range(5))
fwd, fwd_aic = greedy([], True)
names = ["x%d" % (j + 1) for j in range(5)]
def lab(s):
    return "c(%s)" % ", ".join('"%s"' % names[j] for j in sorted(s))
cols = ", ".join("%s = c(%s)" % (names[j], ", ".join(repr(float(v)) for v in X[:, j]))
                 for j in range(5))
out = ["# step by AIC on a five-variable lm against a greedy search in numpy;",
       "# written by golden/gen_step.py.",
       "d <- data.frame(%s, y = c(%s))" % (cols, ", ".join(repr(float(v)) for v in y)),
       "full <- lm(y ~ x1 + x2 + x3 + x4 + x5, data = d)",
       "s <- step(full, trace = F)",
       "all(sort(attr(s$terms, \"term.labels\")) == %s)" % lab(both),
       "abs(extractAIC(s)[2] - %r) < 1e-10" % both_aic,
       "f <- step(lm(y ~ 1, data = d), scope = ~ x1 + x2 + x3 + x4 + x5, direction = \"forward\", trace = F)",
       "all(sort(attr(f$terms, \"term.labels\")) == %s)" % lab(fwd),
       "abs(extractAIC(f)[2] - %r) < 1e-10" % fwd_aic,
       "r <- try(step(full, direction = \"forward\"))"]
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "step_aic.S"), "w").write(
    "\n".join(out) + "\n")
print(sorted(both), sorted(fwd))
