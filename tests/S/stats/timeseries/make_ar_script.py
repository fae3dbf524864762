#!/usr/bin/env python3
"""Writes ar.S: lagged covariances, vector autoregression and the
autoregressive spectrum beside statsmodels and numpy.

- acf of one and two series against statsmodels acf, ccf (both directions,
  which pins acf[h + 1, i, j] = Cov(X[t + h, i], X[t, j])) and pacf
  ("ywm"); 1e-10 relative.
- Yule-Walker fits against the block-Toeplitz Yule-Walker system of each
  order solved with numpy.linalg.solve (not Whittle's recursion): the
  coefficients, var.pred = V_k n/(n - (k + 1) m), the AIC differences of
  n log det V_k + 2 k m^2 and the order they select; 1e-10 relative.
- The maximum-entropy fit of one series against a numpy lattice with the
  geometric-mean reflection coefficient sum(f b)/sqrt(sum(f^2) sum(b^2));
  1e-10.  Two series: order and innovation covariance against statsmodels
  VAR (least squares, a different estimator), to 10 percent.
- Residuals against numpy from the reference coefficients (NA first).
- AR spectra against numpy's 10 log10(dt |A(exp(-i w))|^-2 V) at the
  reference coefficients; the engine rounds cos and sin to single
  precision, so 1e-5 dB and 1e-5 in coherency and phase.
Run: /usr/bin/python3 make_ar_script.py > ar.S
"""
import numpy as np
from statsmodels.tsa.stattools import acf, ccf, pacf, acovf, yule_walker
from statsmodels.tsa.api import VAR

rng = np.random.default_rng(20261230)
out = []
emit = out.append


def sv(v):
    return 'c(' + ', '.join(repr(float(a)) for a in np.ravel(v, order='F')) + ')'


def simulate(coefs, n, m, burn=200):
    x = np.zeros((n + burn, m))
    e = rng.standard_normal((n + burn, m))
    for t in range(len(coefs), n + burn):
        x[t] = e[t] + sum(coefs[l] @ x[t - l - 1] for l in range(len(coefs)))
    return np.round(x[burn:], 4)


def lagged(X, K):
    """C[h][i, j] = sum_t Xc[t + h, i] Xc[t, j] / n."""
    n = X.shape[0]
    Xc = X - X.mean(axis=0)
    return [Xc[h:].T @ Xc[:n - h] / n for h in range(K + 1)]


def yw_block(C, k, m):
    """A_1..A_k from C(j) = sum_l A_l C(j - l), one block-Toeplitz solve."""
    if k == 0:
        return [], C[0]
    Cm = lambda h: C[h] if h >= 0 else C[-h].T
    G = np.block([[Cm(j - l) for j in range(1, k + 1)] for l in range(1, k + 1)])
    R = np.hstack([C[j] for j in range(1, k + 1)])
    A = np.linalg.solve(G.T, R.T).T
    blocks = [A[:, l * m:(l + 1) * m] for l in range(k)]
    V = C[0] - sum(blocks[l] @ C[l + 1].T for l in range(k))
    return blocks, V


def yw_reference(X, p):
    n, m = X.shape
    C = lagged(X, p)
    fits = [yw_block(C, k, m) for k in range(p + 1)]
    aic = np.array([n * np.log(np.linalg.det(V)) + 2 * k * m * m for k, (_, V) in enumerate(fits)])
    order = int(np.argmin(aic))
    A, V = fits[order]
    return order, A, V * n / (n - (order + 1) * m), aic - aic.min(), fits


def residuals(X, A):
    n, m = X.shape
    Xc = X - X.mean(axis=0)
    p = len(A)
    r = np.full((n, m), np.nan)
    for t in range(p, n):
        r[t] = Xc[t] - sum(A[l] @ Xc[t - l - 1] for l in range(p))
    return r


def lattice(x, p):
    """One-series maximum-entropy lattice: reflections, variances."""
    n = len(x)
    f = x - x.mean()
    b = f.copy()
    V = [np.dot(f, f) / n]
    refl = []
    for k in range(1, p + 1):
        ff, bb = f[k:].copy(), b[:n - k].copy()
        r = np.dot(ff, bb) / np.sqrt(np.dot(ff, ff) * np.dot(bb, bb))
        f[k:], b[:n - k] = ff - r * bb, bb - r * ff
        refl.append(r)
        V.append(V[-1] * (1 - r * r))
    return np.array(refl), np.array(V)


def step_up(refl):
    a = np.zeros(0)
    for r in refl:
        a = np.concatenate([a - r * a[::-1], [r]])
    return a


def ar_spectrum(A, V, nfreq, dt):
    m = V.shape[0]
    freqs = np.linspace(0, 1 / (2 * dt), nfreq)
    spec, coh, phase = np.zeros((nfreq, m)), [], []
    S = []
    for f in freqs:
        Af = np.eye(m, dtype=complex)
        for l, Al in enumerate(A):
            Af -= Al * np.exp(-2j * np.pi * f * dt * (l + 1))
        H = np.linalg.inv(Af)
        S.append(H @ V @ H.conj().T)
    S = np.array(S)
    for i in range(m):
        spec[:, i] = 10 * np.log10(dt * S[:, i, i].real)
    for j in range(1, m):
        for i in range(j):
            coh.append(np.abs(S[:, i, j]) ** 2 / (S[:, i, i].real * S[:, j, j].real))
            phase.append(np.unwrap(np.angle(S[:, i, j])))
    return freqs, spec, np.array(coh).T if coh else None, np.array(phase).T if phase else None


emit('# Helpers: relative agreement within tol of the largest reference value.')
emit('.near <- function(a, b, tol) length(a) == length(b) && all(abs(as.vector(a) - b) <= tol * max(abs(b), 1e-300))')

emit('# The kernels\' worked values.')
emit('z <- .Fortran("det8", as.double(c(4, 2, 0, 2, 5, 1, 0, 1, 3)), w = double(9), 3:3, det = double(1))')
emit('c(z$det == 44, .near(z$w, c(4, 0.5, 0, 2, 4, 0.25, 0, 1, 2.75), 1e-15))')
emit('z <- .Fortran("det8", 2.5, w = -1.5, 1:1, det = double(1))')
emit('c(z$det == 2.5, z$w == -1.5)')
emit('z <- .Fortran("ar_inv8", a = as.double(c(2, 1, 1, 3)), 2:2, 2:2, ier = 9:9)')
emit('c(.near(z$a, c(0.6, -0.2, -0.2, 0.4), 1e-15), z$ier == 0)')
emit('.Fortran("ar_inv8", a = as.double(c(0, 1, 1, 3)), 2:2, 2:2, ier = 0:0)$ier')
emit('z <- .Fortran("cvert16", a = complex(real = c(2, 0, 1, 3), imaginary = c(1, 0, 0, -1)), 2:2, ier = 7:7)')
emit('c(z$ier == 7, .near(z$a, solve(matrix(complex(real = c(2, 0, 1, 3), imaginary = c(1, 0, 0, -1)), 2, 2)), 1e-14))')
emit('.Fortran("cvert16", a = complex(real = c(0, 1, 1, 3)), 2:2, ier = 0:0)$ier')
emit('z <- .Fortran("choles8", a = c(4, 2, 0.4, 2, 5, 1, 0.4, 1, 3), 3:3, 3:3)$a')
emit('.near(z, c(2, 1, 0.2, 2, 2, 0.4, 0.4, 1, sqrt(2.8)), 1e-15)')
emit('# A failing pivot reports its row and leaves the partly factored matrix.')
emit('.Fortran("choles8", a = as.double(c(4, 2, 0, 2, 1, 0, 0, 0, 3)), 3:3, 3:3)$a')
emit('.Fortran("transp8", a = as.double(1:6), 2:2, 3:3)$a')

# the AR(1) autocovariances of the documented example
emit('# Whittle\'s recursion on the autocovariances of an AR(1) with coefficient 0.6, n = 100.')
emit('z <- .Fortran("ar8", 100:100, 1:1, 4:4, 0.6^(0:4)/0.64, order = integer(1), innov = double(1), coef = double(4), '
     'aic = double(5), fstat = double(5), double(4), double(4), vwork = double(1), double(1), double(1), double(1), '
     'partial = double(4), ier = integer(1))')
emit('c(z$order == 1, .near(z$innov, 1/98, 1e-14), .near(z$coef, c(0.6, 0, 0, 0), 1e-14), '
     '.near(z$aic, c(100 * log(1/0.64) - 2, 0, 2, 4, 6), 1e-12), .near(z$fstat[-1], c(55.125, 0, 0, 0), 1e-12), '
     '.near(z$vwork, 1/95, 1e-14), .near(z$partial, c(0.6, 0, 0, 0), 1e-14), z$ier == 0)')
emit('round(z$aic[1], 4)')

emit('# The AR spectrum\'s worked values: A = 0.5, V = 1 at dt 1 and 0.5.')
emit('z <- .Fortran("arspec8", 1:1, 1:1, 1.0, 0.5, 6:6, 1.0, spec = double(6), complex(1), complex(1), ier = integer(1))')
emit('.near(z$spec[1:5], c(6.0206, 2.65286, -0.9691, -2.91615, -3.52183), 2e-5)')
emit('z <- .Fortran("arspec8", 1:1, 1:1, 1.0, 0.5, 6:6, 0.5, spec = double(6), complex(1), complex(1), ier = integer(1))')
emit('.near(z$spec[1:5], c(3.0103, -0.35744, -3.9794, -5.92645, -6.53213), 2e-5)')

emit('# A unit root makes the transfer matrix singular at frequency 0: that row is NA, the count is returned.')
emit('z <- .Fortran("arspec8", 2:2, 1:1, as.double(c(1, 0, 0, 1)), as.double(c(1, 0, 0, 0.5)), 4:4, 1.0, '
     'spec = double(16), complex(4), complex(4), ier = 5:5)')
emit('sp <- array(z$spec, c(4, 2, 2))')
emit('c(z$ier == 1, all(is.na(sp[1, , ])), !any(is.na(sp[2:3, , ])), is.na(sp[4, 1, 2]))')
emit('# Residual layout: rows before the series and its first order times NA, later rows untouched.')
emit('x0 <- matrix(as.double(c(9, 1, 4, 2, 8, 5, 7, 9, 9, 9, 3, 1, 2, 6, 4, 0, 9, 9)), 9, 2)')
emit('z <- .Fortran("arres8", as.double(c(0.5, 0.1, -0.2, 0.3, 0.1, 0, 0, 0.2)), 2:2, x = x0, 2:2, '
     'resid = rep(-7.5, 18), 6:6, 2:2, 9:9)')
emit('r <- matrix(z$resid, 9, 2)')
emit('c(all(is.na(r[1:3, ])), !any(is.na(r[4:7, ])), all(r[8:9, ] == -7.5), all(z$x[c(1, 8, 9)] == x0[c(1, 8, 9)]), '
     'abs(sum(z$x[2:7])) < 1e-12)')
x0 = np.array([[9, 1, 4, 2, 8, 5, 7, 9, 9], [9, 3, 1, 2, 6, 4, 0, 9, 9]], dtype=float).T
A0 = [np.array([[0.5, -0.2], [0.1, 0.3]]), np.array([[0.1, 0], [0, 0.2]])]
emit(f'.near(r[4:7, ], {sv(residuals(x0[1:7], A0)[2:])}, 1e-14)')

# ------------------------------------------------------------------ acf
x1 = simulate([np.array([[0.5]]), np.array([[-0.3]])], 200, 1)[:, 0]
emit('# acf of one series against statsmodels.')
emit(f'x1 <- {sv(x1)}')
emit('a <- acf(x1, 12, plot = F)')
emit(f'c(.near(a$acf, {sv(acf(x1, nlags=12, fft=False))}, 1e-10), all(dim(a$acf) == c(13, 1, 1)), a$n.used == 200, a$type == "correlation")')
emit(f'.near(acf(x1, 12, type = "covariance", plot = F)$acf, {sv(acovf(x1, fft=False)[:13])}, 1e-10)')
pa = pacf(x1, nlags=10, method='ywm')
emit(f'a <- acf(x1, 10, type = "partial", plot = F)')
emit(f'c(.near(a$acf, {sv(pa[1:])}, 1e-10), all(a$lag == 1:10))')

X2 = simulate([np.array([[0.5, 0.2], [-0.3, 0.4]]), np.array([[-0.2, 0.1], [0.1, 0.1]])], 300, 2)
emit('# Two series: the cross-correlations in both directions pin the lag convention.')
emit(f'X2 <- matrix({sv(X2)}, 300, 2)')
emit('a <- acf(X2, 8, plot = F)')
emit(f'.near(a$acf[, 1, 1], {sv(acf(X2[:, 0], nlags=8, fft=False))}, 1e-10)')
emit(f'.near(a$acf[, 2, 2], {sv(acf(X2[:, 1], nlags=8, fft=False))}, 1e-10)')
emit(f'.near(a$acf[, 1, 2], {sv(ccf(X2[:, 0], X2[:, 1], adjusted=False)[:9])}, 1e-10)')
emit(f'.near(a$acf[, 2, 1], {sv(ccf(X2[:, 1], X2[:, 0], adjusted=False)[:9])}, 1e-10)')
C = lagged(X2, 8)
emit(f'.near(acf(X2, 8, type = "covariance", plot = F)$acf, {sv(np.array(C).transpose(0, 1, 2))}, 1e-10)')
# partial autoregression matrices: the last block of each order's solve
partials = np.array([yw_block(C, k, 2)[0][-1] for k in range(1, 6)])
emit(f'.near(acf(X2, 5, type = "partial", plot = F)$acf, {sv(partials)}, 1e-10)')
emit('a <- acf(rts(X2, frequency = 4), 3, plot = F)')
emit('c(all(a$lag[, 1, 2] == (0:3)/4), all(dim(a$lag) == c(4, 2, 2)))')
emit('acf(x1[1:30], 3, plot = F)')

# ------------------------------------------------------------------ yule-walker
emit('# Yule-Walker fits against the block-Toeplitz solution of each order.')
order, A, Vp, daic, fits = yw_reference(x1[:, None], 8)
emit('f <- ar.yw(x1, order.max = 8)')
emit(f'c(f$order == {order}, .near(f$ar, {sv(np.array(A))}, 1e-10), .near(f$var.pred, {Vp[0, 0]!r}, 1e-10), '
     f'.near(f$aic, {sv(daic)}, 1e-10), f$method == "Yule-Walker")')
rho, sig = yule_walker(x1, order=order, method='mle')
assert np.allclose(rho, np.ravel(A), rtol=1e-10)
pk = [yw_block(lagged(x1[:, None], 8), k, 1)[0][-1][0, 0] for k in range(1, 9)]
emit(f'.near(f$partialacf, {sv(pk)}, 1e-10)')
emit(f'c(all(is.na(f$resid[1:{order}])), .near(f$resid[-(1:{order})], {sv(residuals(x1[:, None], A)[order:, 0])}, 1e-10))')
A4, V4 = fits[4]
emit('f <- ar.yw(x1, aic = F, order.max = 4)')
emit(f'c(f$order == 4, .near(f$ar, {sv(np.array(A4))}, 1e-10), .near(f$var.pred, {(V4[0, 0] * 200 / 195)!r}, 1e-10))')
emit('f <- ar(x1, order.max = 0)')
emit(f'c(f$order == 0, length(f$ar) == 0, f$aic == 0, .near(f$var.pred, {(np.var(x1) * 200 / 199)!r}, 1e-12), '
     f'.near(f$resid, {sv(x1 - x1.mean())}, 1e-12))')

order, A, Vp, daic, fits = yw_reference(X2, 6)
emit('f <- ar(X2, order.max = 6)')
emit(f'c(f$order == {order}, all(dim(f$ar) == c({order}, 2, 2)), .near(f$ar, {sv(np.array(A))}, 1e-10), '
     f'.near(f$var.pred, {sv(Vp)}, 1e-10), .near(f$aic, {sv(daic)}, 1e-10))')
emit(f'c(all(is.na(f$resid[1:{order}, ])), .near(f$resid[-(1:{order}), ], {sv(residuals(X2, A)[order:])}, 1e-10))')
emit(f'.near(f$partialacf, {sv(np.array([fits[k][0][-1] for k in range(1, 7)]))}, 1e-10)')

# ------------------------------------------------------------------ burg
emit('# The maximum-entropy fit of one series against the numpy lattice.')
refl, V = lattice(x1, 8)
n = 200
aicb = n * np.log(V) + 2 * np.arange(9)
ob = int(np.argmin(aicb))
ab = step_up(refl[:ob])
emit('f <- ar.burg(x1, order.max = 8)')
emit(f'c(f$order == {ob}, .near(f$ar, {sv(ab)}, 1e-10), .near(f$var.pred, {(V[ob] * n / (n - ob - 1))!r}, 1e-10), '
     f'.near(f$aic, {sv(aicb - aicb.min())}, 1e-10), .near(f$partialacf, {sv(refl)}, 1e-10), f$method == "Burg")')
emit(f'c(all(is.na(f$resid[1:{ob}])), .near(f$resid[-(1:{ob})], {sv(residuals(x1[:, None], [np.array([[a]]) for a in ab])[ob:, 0])}, 1e-10))')
emit('f <- ar(x1, aic = F, order.max = 5, method = "burg")')
emit(f'c(f$order == 5, .near(f$ar, {sv(step_up(refl[:5]))}, 1e-10))')
emit('# The maximum-entropy order is at most n %/% (2 m).')
emit('ar.burg(x1[1:11], order.max = 8)$order.max')

res = VAR(X2).fit(maxlags=6, ic='aic', trend='c')
emit('# Two series: order and innovation covariance beside least squares (statsmodels VAR), loosely.')
emit('f <- ar.burg(X2, order.max = 6)')
emit(f'c(f$order == {res.k_ar}, .near(f$var.pred, {sv(res.sigma_u)}, 0.1), .near(f$ar, {sv(np.array(res.coefs))}, 0.1))')
emit('c(all(is.na(f$resid[1:f$order, ])), !any(is.na(f$resid[-(1:f$order), ])), is.na(f$aic[7]) == F)')

# ------------------------------------------------------------------ spectra
emit('# AR spectra at the reference coefficients.')
order, A, Vp, daic, fits = yw_reference(x1[:, None], 8)
fr, sp, _, _ = ar_spectrum(A, Vp, 21, 1.0)
emit('s <- spec.ar(x1, n.freq = 21, plot = F)')
emit(f'c(.near(s$freq, {sv(fr)}, 1e-14), max(abs(s$spec - {sv(sp[:, 0])})) < 1e-5, class(s) == "spec", s$method == "AR ({order}) spectrum")')
fr, sp, _, _ = ar_spectrum(fits[3][0], fits[3][1] * 200 / 196, 11, 0.25)
emit('s <- spec.ar(rts(x1, frequency = 4), n.freq = 11, order = 3, plot = F)')
emit(f'c(.near(s$freq, {sv(fr)}, 1e-14), max(abs(s$spec - {sv(sp[:, 0])})) < 1e-5)')
order, A, Vp, daic, fits = yw_reference(X2, 6)
fr, sp, coh, ph = ar_spectrum(A, Vp, 33, 1.0)
emit('s <- spec.ar(X2, n.freq = 33, plot = F)')
emit(f'c(max(abs(s$spec - {sv(sp)})) < 1e-5, max(abs(s$coh - {sv(coh)})) < 1e-5, max(abs(s$phase - {sv(ph)})) < 1e-5)')
integ = 2 * (0.5 / 32) * np.sum(-np.log(1 - coh[:, 0]))
emit(f'.near(s$coh.integrated, {integ!r}, 1e-5)')
emit('# spectrum(method = "ar") is spec.ar.')
emit('s2 <- spectrum(x1, method = "ar", plot = F)')
emit('c(all(s2$spec == spec.ar(x1, plot = F)$spec), length(s2$freq) == 500, abs(s2$freq[500] - 0.5) < 1e-15)')
emit('# Order 0: flat spectra at 10 log10(dt V).')
emit('s <- spec.ar(X2, n.freq = 5, order = 0, plot = F)')
V0 = fits[0][1] * 300 / 298
emit(f'c(max(abs(s$spec - rep({sv(10 * np.log10(np.diag(V0)))}, rep(5, 2)))) < 1e-10, '
     f'max(abs(s$coh - {(V0[0, 1] ** 2 / (V0[0, 0] * V0[1, 1]))!r})) < 1e-12)')

emit('# Mistakes are errors naming their cause, before any kernel runs.')
emit('{')
emit('\ttry(ar(x1[1:10], order.max = 9))')
emit('\ttry(ar(X2[1:9, ], order.max = 4))')
emit('\ttry(ar.burg(c(x1[1:50], NA)))')
emit('\ttry(spec.ar(c(1.5, NA, 2.5, 3), plot = F))')
emit('\ttry(spec.ar(X2[1:12, ], order = 5, plot = F))')
emit('\ttry(spec.ar(x1, n.freq = 1, plot = F))')
emit('\ttry(acf(x1, 200))')
emit('\ttry(acf(x1, type = "spectral"))')
emit('\ttry(ar(x1, method = "ols"))')
emit('\ttry(ar(x1, aic = 1))')
emit('\ttry(.Fortran("ar8", 10:10, 2:2, 4:4, double(20), integer(1), double(4), double(16), double(5), double(5), '
     'double(16), double(16), double(4), double(4), double(4), double(4), double(16), integer(1)))')
emit('\ttry(.Fortran("arres8", 0.5, 1:1, double(4), 1:1, double(4), 4:4, 2:2, 4:4))')
emit('\ttry(.Fortran("mlag8", 5:5, 5:5, 1:1, 5:5, double(5), double(1), double(6)))')
emit('\t# Proportional series are refused, by both methods.')
emit('\tP <- cbind(x1, 2 * x1)')
emit('\ttry(ar(P))')
emit('\ttry(ar.burg(P))')
emit('\ttry(acf(P, 3, type = "partial", plot = F))')
emit('\tinvisible()')
emit('}')
emit('# A constant series: NaN autocorrelations and a warning.')
emit('{')
emit('\ta <- acf(cbind(x1[1:20], rep(1.5, 20)), 2, plot = F)')
emit('\tc(all(is.nan(a$acf[, 2, 2])), all(a$acf[, 1, 2] == 0), a$acf[1, 1, 1] == 1)')
emit('}')
print('\n'.join(out))
