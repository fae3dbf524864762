# Reference choice of a gaussian frailty's theta in a Cox model by method
# "aic" (coxph_theta.S), on the data of golden_coxpen.py: for each theta
# the penalised fit is a direct maximisation (scipy BFGS, gtol 1e-10) of
# the Breslow log partial likelihood (no tied times) less sum(u^2)/(2
# theta); the information of the partial likelihood is written out in
# numpy (sum over the events of the risk-weighted covariance of x1 and the
# group indicators), its block between different groups set to 0 as the
# penalised Cox fit takes it, theta^-1 added to the groups' diagonal, and
# V its inverse.  The frailty's degrees of freedom are m - trace(V_uu)/theta;
# the criterion is the partial likelihood less 1 + df (x1 counting one),
# maximised over log theta in (-7, 5) by scipy's bounded Brent.
# Run: /usr/bin/python3 golden_coxtheta.py > golden_coxtheta.txt
import numpy as np
from scipy import optimize

import golden_tables

# the data, as golden_coxpen.py wrote them into golden_coxpen.txt
data = golden_tables.table(golden_tables.here + "/golden_coxpen.txt")
x1 = data["cp.x1"]
g = data["cp.g"].astype(int)
tt = data["cp.tt"]
st = data["cp.st"].astype(int)
n, m = len(tt), int(g.max())
G = (g[:, None] == np.arange(1, m + 1)).astype(float)
Z = np.column_stack([x1, G])

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%.17g" % x for x in np.ravel(v))))

show("ct.x1", x1); show("ct.g", g); show("ct.tt", tt); show("ct.st", st)

def pl_parts(eta):
    ll, grad, info = 0.0, np.zeros(1 + m), np.zeros((1 + m, 1 + m))
    for i in np.nonzero(st)[0]:
        r = tt >= tt[i]
        w = np.exp(eta[r])
        p = w / w.sum()
        zbar = p @ Z[r]
        ll += eta[i] - np.log(w.sum())
        grad += Z[i] - zbar
        info += (Z[r].T * p) @ Z[r] - np.outer(zbar, zbar)
    return ll, grad, info

def fit(th):
    def f(v):
        ll, gr, _ = pl_parts(Z @ v)
        u = v[1:]
        return -(ll - np.sum(u * u) / (2 * th)), -(gr - np.concatenate([[0], u / th]))
    r = optimize.minimize(f, np.zeros(1 + m), jac=True, method="BFGS", options={"gtol": 1e-10})
    ll, _, info = pl_parts(Z @ r.x)
    uu = info[1:, 1:]
    info[1:, 1:] = np.diag(np.diag(uu) + 1 / th)
    V = np.linalg.inv(info)
    df = m - np.trace(V[1:, 1:]) / th
    return {"v": r.x, "df": df, "loglik": ll, "aic": ll - (1 + df)}

best = optimize.minimize_scalar(lambda lt: -fit(np.exp(lt))["aic"], bounds=(-7, 5), method="bounded",
                                options={"xatol": 1e-8})
assert -6.5 < best.x < 4.5
fa = fit(np.exp(best.x))
show("ct.ltheta", best.x); show("ct.coef", fa["v"][0]); show("ct.frail", fa["v"][1:])
show("ct.df", fa["df"]); show("ct.crit", fa["aic"])
for k, lt in enumerate((best.x - 0.5, best.x + 0.5)):
    show("ct.side%d" % (k + 1), [lt, fit(np.exp(lt))["aic"]])
