# Reference choices of theta for penalised Weibull fits (survreg_theta.S),
# on the data of golden_survpen.py.  For each theta the penalised fit is a
# direct maximisation (scipy BFGS with analytic gradients, gtol 1e-10) of
# the log-likelihood on the log-time scale less the penalty; V is the
# inverse of the penalised information (the Hessian by complex steps of the
# analytic gradient, exact to rounding).  A term's degrees of freedom are its count of
# coefficients less trace(V P) over them (P the penalty's second
# derivative: I/theta for the gaussian frailty, theta I for the ridge).
# The criterion of method "aic" is the log-likelihood without the penalty
# (on the scale of the times) less the degrees of freedom of the model
# (intercept, x1 and the log scale one each, plus the frailty's).
# theta by "aic": the maximum over log theta (scipy bounded Brent); by
# df: the root of df(theta) = target (brentq).
# Run: /usr/bin/python3 golden_survtheta.py > golden_survtheta.txt
import numpy as np
from scipy import optimize

import golden_tables

# the data, as golden_survpen.py wrote them into golden_survpen.txt
data = golden_tables.table(golden_tables.here + "/golden_survpen.txt")
x1 = data["sp.x1"]
x2 = data["sp.x2"]
g = data["sp.g"].astype(int)
tt = data["sp.tt"]
st = data["sp.st"].astype(int)
n, m = len(tt), int(g.max())
y = np.log(tt)
jac = -np.sum(y[st == 1])

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%.17g" % x for x in np.ravel(v))))

def weibull(eta, ls):
    ll, geta, gls = golden_tables.weibull(y, st, eta, ls)
    return ll.real, geta, gls

def hessian(grad, v, h=1e-30):
    k = len(v)
    H = np.zeros((k, k))
    for j in range(k):
        e = np.zeros(k, complex)
        e[j] = 1j * h
        H[:, j] = np.imag(grad(v + e)) / h
    return (H + H.T) / 2

show("st.x1", x1); show("st.x2", x2); show("st.g", g); show("st.tt", tt); show("st.st", st)

# x1 and a gaussian frailty on g: v = (intercept, x1, log scale, u1..u6)
X2 = np.column_stack([np.ones(n), x1])
G = (g[:, None] == np.arange(1, m + 1)).astype(float)
def frail_fit(th):
    def f(v):
        b, ls, u = v[:2], v[2], v[3:]
        ll, ge, gl = weibull(X2 @ b + u[g - 1], ls)
        gu = G.T @ ge - u / th
        return -(ll - np.sum(u * u) / (2 * th)), -np.concatenate([X2.T @ ge, [gl], gu])
    r = optimize.minimize(f, np.concatenate([[1.0, 0, 0], np.zeros(m)]), jac=True, method="BFGS",
                          options={"gtol": 1e-10})
    V = np.linalg.inv(hessian(lambda v: f(v)[1], r.x))
    df = m - np.trace(V[3:, 3:]) / th
    u = r.x[3:]
    ll = -r.fun + np.sum(u * u) / (2 * th) + jac
    return {"v": r.x, "df": df, "loglik": ll, "penloglik": -r.fun + jac, "aic": ll - (3 + df)}

# x1 and x2 under one ridge: v = (intercept, x1, x2, log scale)
X = np.column_stack([np.ones(n), x1, x2])
def ridge_fit(th):
    f = golden_tables.weibull_ridge(y, st, X, th)
    r = optimize.minimize(f, np.array([1.0, 0, 0, 0]), jac=True, method="BFGS", options={"gtol": 1e-10})
    V = np.linalg.inv(hessian(lambda v: f(v)[1], r.x))
    return {"v": r.x, "df": 2 - th * np.trace(V[1:3, 1:3]), "penloglik": -r.fun + jac}

# method "aic": the maximum, inside the range searched
best = optimize.minimize_scalar(lambda lt: -frail_fit(np.exp(lt))["aic"], bounds=(-10, 8), method="bounded",
                                options={"xatol": 1e-8})
assert -9 < best.x < 7
fa = frail_fit(np.exp(best.x))
show("st.aic.ltheta", best.x); show("st.aic.coef", fa["v"][:2]); show("st.aic.lscale", fa["v"][2])
show("st.aic.u", fa["v"][3:]); show("st.aic.df", fa["df"]); show("st.aic.crit", fa["aic"])
show("st.aic.penloglik", fa["penloglik"])
# the criterion on both sides of the maximum, for the check that it is one
for k, lt in enumerate((best.x - 0.5, best.x + 0.5)):
    show("st.aic.side%d" % (k + 1), [lt, frail_fit(np.exp(lt))["aic"]])
# df = 3 for the frailty, 1.5 for the ridge
lt = optimize.brentq(lambda lt: frail_fit(np.exp(lt))["df"] - 3, -10, 8, xtol=1e-12)
fd = frail_fit(np.exp(lt))
show("st.df.ltheta", lt); show("st.df.coef", fd["v"][:2]); show("st.df.u", fd["v"][3:])
lt = optimize.brentq(lambda lt: ridge_fit(np.exp(lt))["df"] - 1.5, -15, 15, xtol=1e-12)
fr = ridge_fit(np.exp(lt))
show("st.ridge.ltheta", lt); show("st.ridge.coef", fr["v"][:3]); show("st.ridge.penloglik", fr["penloglik"])
