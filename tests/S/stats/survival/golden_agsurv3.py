# Reference expected survival of cohorts from a Cox fit of one stratum,
# in matrix form over each death time t: the risk set (start < t <= stop)
# gives denom = sum of scores, e over the events, and the covariate mean
# xbar; the Breslow step (hazard deaths/denom, variance deaths/denom^2),
# the Kalbfleisch-Prentice step (alpha solving sum s/(1 - alpha^s) = denom
# by brentq; variance deaths/((denom - e) denom)) and the Efron steps (one
# per tied event, hazard 1/q, variance 1/q^2, q = denom - j/d e).  A
# subject followed at t (limit >= t) has its survival S multiplied by
# exp(-hazard risk); the curve's factor is the survival-weighted mean of
# exp(-hazard risk) (or the exp of the mean log) over followed subjects.
# Variances: the pair table C += (1 + (z_i - xbar)' V (z_j - xbar)) v for
# pairs whose later subject is followed, W = sum over followed i of
# risk_i risk_j S_i S_j C_ij over j of the curve (both orders), over the
# curve size squared.  Run: /usr/bin/python3 golden_agsurv3.py > golden_agsurv3.txt.
import numpy as np
from scipy.optimize import brentq

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%.17g" % x for x in np.ravel(v, order="F"))))

start = np.array([0, 0, 1, 0, 0, 2, 0, 1, 0, 0, 3, 0], float)
stop = np.array([2, 3, 3, 3, 4, 5, 5, 6, 7, 7, 8, 9], float)
event = np.array([1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1], float)
x = np.array([[0.5, 1], [1.2, 0], [-0.3, 1], [0.8, 0], [0.1, 1], [2.0, 0],
              [-1.0, 1], [0.4, 0], [0.9, 1], [-0.6, 0], [1.5, 1], [0.2, 0]])
beta = np.array([0.7, -0.4])
V = np.array([[0.09, 0.02], [0.02, 0.25]])
means = x.mean(axis=0)
score = np.exp((x - means) @ beta)
zc = np.array([[0.0, 1], [1.0, 0], [0.5, 1], [-0.5, 0], [1.5, 1]])
curve = np.array([0, 0, 0, 1, 1])
limit = np.array([np.inf, 6.5, np.inf, 4.5, np.inf])
K, T = 2, 10

def kp(s, denom):
    return brentq(lambda a: np.sum(s / (1 - a ** s)) - denom, 1e-12, 1 - 1e-12, xtol=1e-15)

def cohort(form, hazard_average, lim):
    z = zc - means
    risk = np.exp(z @ beta)
    S = np.ones(len(risk))
    C = np.zeros((len(risk), len(risk)))
    surv = np.ones((T, K)); varh = np.zeros((T, K)); used = np.zeros((T, K))
    xc = x - means
    times = np.unique(stop[event == 1])
    info = []
    for it, t in enumerate(times):
        R = (start < t) & (stop >= t)
        ev = R & (stop == t) & (event == 1)
        denom, e, d = score[R].sum(), score[ev].sum(), ev.sum()
        a, a2 = score[R] @ xc[R], score[ev] @ xc[ev]
        info.append((t, R.sum(), d))
        if form == 1:
            if d == R.sum():
                surv[it, :] = 0; varh[it, :] = 0
                continue
            s = score[ev]
            alpha = (1 - s[0] / denom) ** (1 / s[0]) if d == 1 else kp(s, denom)
            steps = [(-np.log(alpha), d / ((denom - e) * denom), a / denom)]
        elif form == 2:
            steps = [(d / denom, d / denom ** 2, a / denom)]
        else:
            steps = [(1 / (denom - j / d * e), 1 / (denom - j / d * e) ** 2, (a - j / d * a2) / (denom - j / d * e))
                     for j in range(d)]
        for hz, v, xbar in steps:
            F = lim >= t
            M = (1 + (z - xbar) @ V @ (z - xbar).T) * v
            for g in range(K):
                I = curve == g
                f = I & F
                gi = -hz * risk
                if f.any():
                    if hazard_average:
                        surv[it, g] *= np.exp(gi[f].mean())
                    else:
                        surv[it, g] *= np.sum(S[f] * np.exp(gi[f])) / S[f].sum()
                S[f] *= np.exp(gi[f])
                idx = np.flatnonzero(I)
                for i in idx:
                    if f[i]:
                        C[i, idx[idx <= i]] += M[i, idx[idx <= i]]
                W = 0.0
                for i in idx:
                    if f[i]:
                        for j in idx[idx <= i]:
                            W += (1 if i == j else 2) * risk[i] * risk[j] * C[i, j] * S[i] * S[j]
                used[it, g] = I.sum()
                varh[it, g] = W / I.sum() ** 2
    return surv, varh, used, np.array(info)

show("a3.start", start); show("a3.stop", stop); show("a3.event", event); show("a3.x", x)
show("a3.beta", beta); show("a3.V", V); show("a3.means", means); show("a3.score", score)
show("a3.z", zc); show("a3.curve", curve); show("a3.limit", np.where(np.isinf(limit), 1e10, limit))
for form in (1, 2, 3):
    for avg in (0, 1):
        s, v, u, info = cohort(form, avg, limit)
        tag = "a3.f%d%d" % (avg, form)
        show(tag + ".surv", s); show(tag + ".varh", v)
show("a3.used", u)
show("a3.info", info)
# one subject followed throughout: the product of its factors is its own
# predicted (Breslow) survival, exp(-risk H0(t))
one = np.array([0.3, 1.0])
H0 = np.cumsum([((stop == t) & (event == 1)).sum() / score[(start < t) & (stop >= t)].sum()
                for t in np.unique(stop[event == 1])])
show("a3.one", one)
show("a3.one.surv", np.exp(-H0 * np.exp((one - means) @ beta)))
