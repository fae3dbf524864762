#!/usr/bin/env python3
"""Golden values for the ARIMA likelihood, filter and simulation routines.

The criterion (minus twice the concentrated log-likelihood less its constant)
at fixed coefficients is computed independently of the engine: the series
is filtered by the AR and differencing polynomials (numpy), and what is left
is a moving-average process whose exact likelihood comes from a dense
Cholesky factor of its covariance (numpy) and, as a cross-check, from
statsmodels SARIMAX with a concentrated scale (MA signs flipped to the
x(t) = e(t) - theta e(t-1) convention).  Regression coefficients are the GLS
fit on the whitened series.  Filter predictions with missing values come
from SARIMAX(...).filter; simulations from scipy.signal.lfilter.
Run: python3 make_arima.py > arima.txt
"""
import numpy as np
import scipy.signal
from statsmodels.tsa.statespace.sarimax import SARIMAX

rng = np.random.default_rng(20261230)


def poly(coefs, s):
    """1 - c1 B^s - ... as increasing powers."""
    p = np.zeros(len(coefs) * s + 1)
    p[0] = 1
    for j, c in enumerate(coefs, 1):
        p[j * s] = -c
    return p


def model_polys(comps):
    ar = np.array([1.0]); ma = np.array([1.0]); df = np.array([1.0])
    for (p, d, q), s, a, m in comps:
        if p: ar = np.convolve(ar, poly(a, s))
        if q: ma = np.convolve(ma, poly(m, s))
        for _ in range(d): df = np.convolve(df, poly([1.0], s))
    return ar, ma, df


def dense_criterion(x, X, comps, ncond):
    ar, ma, df = model_polys(comps)
    c = np.convolve(ar, df)
    p = len(c) - 1
    def filt(v):
        return np.array([np.dot(c, v[t - np.arange(len(c))]) for t in range(p, len(v))])
    w = filt(x)
    Z = np.column_stack([filt(X[:, j]) for j in range(X.shape[1])]) if X is not None else None
    N = len(w)
    g = [np.dot(ma[:len(ma) - k], ma[k:]) for k in range(len(ma))]
    S = np.zeros((N, N))
    for k, gk in enumerate(g):
        idx = np.arange(N - k)
        S[idx, idx + k] = gk
        S[idx + k, idx] = gk
    L = np.linalg.cholesky(S)
    wy = np.linalg.solve(L, w)
    skip = max(ncond - p, 0)
    wy = wy[skip:]
    logdet = 2 * np.sum(np.log(np.diag(L)[skip:]))
    beta = np.zeros(0)
    if Z is not None:
        wz = np.linalg.solve(L, Z)[skip:]
        beta, *_ = np.linalg.lstsq(wz, wy, rcond=None)
        wy = wy - wz @ beta
    m = len(wy)
    sigma2 = np.dot(wy, wy) / m
    return m * np.log(sigma2) + logdet, sigma2, beta, w, p


def sarimax_criterion(w, comps):
    """The same criterion for the filtered series, from statsmodels."""
    q = [c for c in comps if c[0][2]]
    order = (0, 0, q[0][0][2]) if q and q[0][1] == 1 else (0, 0, 0)
    seas = [c for c in q if c[1] != 1]
    sorder = (0, 0, seas[0][0][2], seas[0][1]) if seas else (0, 0, 0, 0)
    params = []
    for c in q:
        params += [-v for v in c[3]]
    mod = SARIMAX(w, order=order, seasonal_order=sorder, trend='n', concentrate_scale=True)
    llf = mod.loglike(np.array(params))
    N = len(w)
    return -2 * llf - N * (1 + np.log(2 * np.pi))


def arma_series(n, comps, burn=200):
    ar, ma, df = model_polys(comps)
    e = rng.standard_normal(n + burn)
    y = scipy.signal.lfilter(ma, np.convolve(ar, df), e)
    return y[burn:] if len(df) == 1 else scipy.signal.lfilter(ma, np.convolve(ar, df), e[:n])


def fmt(v):
    return ' '.join(repr(float(a)) for a in np.atleast_1d(v))


def write_case(name, x, X, comps, ncond, method):
    crit, sigma2, beta, w, p = dense_criterion(x, X, comps, ncond)
    if any(c[0][2] for c in comps) and X is None and ncond <= p:
        check = sarimax_criterion(w, comps)
        assert abs(check - crit) < 1e-8 * max(1, abs(crit)), (name, check, crit)
    print('case', name)
    print('orders', ' '.join(str(v) for c in comps for v in c[0]))
    print('periods', ' '.join(str(c[1]) for c in comps))
    print('coef', fmt([v for c in comps for v in list(c[2]) + list(c[3])]))
    print('method', method)
    print('ncond', ncond)
    print('x', fmt(x))
    print('nreg', 0 if X is None else X.shape[1])
    if X is not None:
        print('xreg', fmt(X.T.ravel()))
    print('m2loglik', repr(float(crit)))
    print('sigma2', repr(float(sigma2)))
    print('beta', fmt(beta) if len(beta) else '')
    print('end')


def main():
    ar2 = [((2, 0, 0), 1, [0.5, -0.3], [])]
    ma1 = [((0, 0, 1), 1, [], [0.4])]
    arma11 = [((1, 0, 1), 1, [0.6], [0.3])]
    airline = [((0, 1, 1), 1, [], [0.4]), ((0, 1, 1), 12, [], [0.6])]
    sar = [((1, 0, 0), 1, [0.5], []), ((1, 0, 0), 4, [0.3], [])]

    x_ar2 = arma_series(150, ar2)
    x_ma1 = arma_series(120, ma1)
    x_arma = arma_series(160, arma11)
    x_air = 100 + arma_series(96, airline)
    x_sar = arma_series(140, sar)
    X = np.column_stack([np.ones(160), np.arange(160) / 160.0])
    x_reg = x_arma + X @ np.array([2.0, -1.5])

    for method in (0, 1):
        write_case('ar2.%d' % method, x_ar2, None, ar2, 0, method)
        write_case('ma1.%d' % method, x_ma1, None, ma1, 0, method)
        write_case('arma11.%d' % method, x_arma, None, arma11, 0, method)
        write_case('airline.%d' % method, x_air, None, airline, 0, method)
        write_case('sar.%d' % method, x_sar, None, sar, 0, method)
        write_case('reg.%d' % method, x_reg, X, arma11, 0, method)
        write_case('arma11.cond4.%d' % method, x_arma, None, arma11, 4, method)

    # Filter with missing values: SARIMAX predictions and their variances
    # (unit innovation variance) after the conditioning observations.
    for name, comps, x in (('ar2', ar2, x_ar2[:60].copy()), ('ma1', ma1, x_ma1[:60].copy())):
        x[[10, 11, 25, 40]] = np.nan
        ar, ma, df = model_polys(comps)
        order = (len(ar) - 1, 0, len(ma) - 1)
        params = list(-ar[1:]) + list(ma[1:]) + [1.0]
        mod = SARIMAX(x, order=order, trend='n')
        mod.ssm.tolerance = 0  # no switch to the steady state: exact variances
        res = mod.filter(np.array(params))
        print('filter', name)
        print('orders', ' '.join(str(v) for c in comps for v in c[0]))
        print('periods', ' '.join(str(c[1]) for c in comps))
        print('coef', fmt([v for c in comps for v in list(c[2]) + list(c[3])]))
        print('x', fmt(x))
        print('pred', fmt(res.forecasts[0]))
        print('var', fmt(res.forecasts_error_cov[0, 0]))
        print('end')

    # Simulation of differenced models from given innovations: the start-up
    # innovations run from a zero state, then the output.
    for name, comps in (('arima111', [((1, 1, 1), 1, [0.5], [0.3])]), ('airline', airline)):
        ar, ma, df = model_polys(comps)
        start = rng.standard_normal(20)
        innov = rng.standard_normal(50)
        y = scipy.signal.lfilter(ma, np.convolve(ar, df), np.concatenate([start, innov]))
        print('sim', name)
        print('orders', ' '.join(str(v) for c in comps for v in c[0]))
        print('periods', ' '.join(str(c[1]) for c in comps))
        print('coef', fmt([v for c in comps for v in list(c[2]) + list(c[3])]))
        print('start', fmt(start))
        print('innov', fmt(innov))
        print('out', fmt(y[20:]))
        print('end')


if __name__ == '__main__':
    main()
