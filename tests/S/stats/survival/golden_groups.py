# Reference curves for several groups in one call (groups.S): per group, the
# product-limit estimate S = prod (n - d)/n over the distinct event times,
# the Greenwood sum sum d/(n (n - d)) and the standard error of S,
# S sqrt(Greenwood), computed directly from the rows of the group.
# Run: /usr/bin/python3 golden_groups.py > golden_groups.txt
import numpy as np

time = np.array([3, 5, 5, 5, 8, 9, 12, 12, 15, 20, 2, 2, 4, 6, 6, 6, 7, 11, 14, 1, 3, 3, 4, 9, 10, 10, 10, 16, 18, 21, 25], float)
status = np.array([1, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1], float)
arm = np.array(["b"] * 10 + ["a"] * 9 + ["c"] * 12)
sex = np.array(["f", "m"] * 15 + ["f"])

def fmt(v):
    return ", ".join("NA" if np.isnan(x) else ("Inf" if np.isinf(x) else "%.17g" % x) for x in v)

def show(name, v):
    print("%s <- c(%s)" % (name, fmt(np.atleast_1d(np.asarray(v, float)))))

def curve(rows):
    t, s = time[rows], status[rows]
    out = {"time": [], "risk": [], "event": [], "surv": [], "gw": []}
    S, G = 1.0, 0.0
    for u in np.unique(t):
        n = np.sum(t >= u)
        d = np.sum((t == u) & (s == 1))
        if d > 0:
            S *= (n - d) / n
            G = G + d / (n * (n - d)) if n > d else np.inf
        out["time"].append(u)
        out["risk"].append(n)
        out["event"].append(d)
        out["surv"].append(S)
        out["gw"].append(G)
    return {k: np.array(v, float) for k, v in out.items()}

# by arm: every distinct time of each group (survfit) ...
for g in ("a", "b", "c"):
    c = curve(arm == g)
    tag = "g.%s" % g
    show(tag + ".time", c["time"])
    show(tag + ".risk", c["risk"])
    show(tag + ".event", c["event"])
    show(tag + ".surv", c["surv"])
    show(tag + ".sdh", np.sqrt(c["gw"]))
    # ... and F = 1 - S with the standard error of S at its event times (kaplanMeier)
    e = c["event"] > 0
    show(tag + ".F", 1 - c["surv"][e])
    show(tag + ".seF", np.where(c["surv"][e] > 0, c["surv"][e] * np.sqrt(np.where(c["surv"][e] > 0, c["gw"][e], 0)), np.nan))
# by arm and sex: the curve of each combination
for g in ("a", "b", "c"):
    for x in ("f", "m"):
        c = curve((arm == g) & (sex == x))
        show("gs.%s%s.surv" % (g, x), c["surv"])
