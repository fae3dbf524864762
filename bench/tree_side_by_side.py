#!/usr/bin/env python3
"""tree(y ~ ., mindev = 0) on 10^5 rows x 10 numeric predictors beside
scikit-learn's DecisionTreeRegressor with the same controls, and prune.tree
of it beside cost_complexity_pruning_path, in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/tree_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

Both sides grow from the same data (columns of sin(k * 1.7 + j) on a 1e-6
grid, y a sum of steps of three of them plus a sin term); the numbers of
leaves and the summed leaf deviances must agree (1e-8 relative), and so
must the pruning sequences (their lengths and summed deviances), or the
script fails.

Like with like: a node numbered above 2^30 - 1 is never split, so no
branch of a tree grows more than 30 levels below the root.  The sin(k *
0.37) term is no function of the predictors, and with mindev = 0 the
unlimited tree peels five observations at a time off its big nodes (1162
levels deep, 16509 leaves); the peer is therefore held to max_depth = 30,
the same rule.  Figures as in cluster_side_by_side.py: median processor time
of work less baseline, peak resident memory from /usr/bin/time.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402

N, P = 100000, 10
S_SETUP = (f"n <- {N}\nk <- 1:n\n"
           f"d <- data.frame(lapply(1:{P}, function(j) round(sin(k * 1.7 + j) * 1e6) / 1e6))\n"
           f"names(d) <- paste(\"x\", 1:{P}, sep = \"\")\n"
           "d$y <- (d$x1 > 0) * 2 + (d$x2 > 0.5) + (d$x3 < -0.3) * 3 + sin(k * 0.37)\n")
S_GROW = S_SETUP + ("t <- tree(y ~ ., data = d, mindev = 0)\n"
                    "cat(sum(t$frame$var == \"<leaf>\"), format(deviance(t), digits = 15), \"\\n\")\n")
S_PRUNE = S_GROW + ("p <- prune.tree(t)\n"
                    "cat(length(p$size), format(sum(p$dev), digits = 15), \"\\n\")\n")
P_SETUP = ("import numpy as np\nfrom sklearn.tree import DecisionTreeRegressor\n"
           f"k = np.arange(1, {N} + 1)\n"
           f"X = np.column_stack([np.round(np.sin(k * 1.7 + j) * 1e6) / 1e6 for j in range(1, {P} + 1)])\n"
           "y = (X[:, 0] > 0) * 2 + (X[:, 1] > 0.5) + (X[:, 2] < -0.3) * 3 + np.sin(k * 0.37)\n")
P_GROW = P_SETUP + ("m = DecisionTreeRegressor(min_samples_split=10, min_samples_leaf=5, random_state=0,\n"
                    "                          max_depth=30).fit(X, y)\n"
                    "leaf = m.tree_.children_left == -1\n"
                    "print(leaf.sum(), repr(float((m.tree_.impurity[leaf] * m.tree_.n_node_samples[leaf]).sum())))\n")
P_PRUNE = P_GROW + ("path = m.cost_complexity_pruning_path(X, y)\n"
                    f"print(len(path.ccp_alphas), repr(float(path.impurities.sum() * {N})))\n")


def main():
    rows = []
    for what, s_work, p_work, s_base, p_base in [
            ("tree, 1e5 x 10, mindev = 0", S_GROW, P_GROW, S_SETUP, P_SETUP),
            ("tree + prune.tree", S_PRUNE, P_PRUNE, S_SETUP, P_SETUP)]:
        e, p, out_e, out_p, mem_e, mem_p = measure(what, s_base, s_work, p_base, p_work)
        le, de = out_e.split()[:2]
        lp, dp = out_p.split()[:2]
        ok = int(le) == int(lp) and abs(float(de) - float(dp)) <= 1e-8 * abs(float(dp))
        if len(out_e.split()) > 2:
            se, sde = out_e.split()[2:4]
            sp, sdp = out_p.split()[2:4]
            ok = ok and int(se) == int(sp) and abs(float(sde) - float(sdp)) <= 1e-8 * abs(float(sdp))
        rows.append((what, e, p, mem_e, mem_p, f"{le} leaves, dev {float(de):.10g} vs {lp}, {float(dp):.10g}", ok))
    print("work                          engine s  peer s  ratio  eng MB  peer MB  result")
    for what, e, p, mem_e, mem_p, res, ok in rows:
        print(f"{what:29s} {e:8.2f} {p:7.2f} {e / p:5.1f}x {mem_e / 1024:7.1f} {mem_p / 1024:8.1f}  {res}")
    if not all(r[-1] for r in rows):
        print("tree_side_by_side: the trees differ", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
