#!/usr/bin/env python3
"""Writes ts_filters.S: filter, ksmooth, peaks, demod, cusum, trading.days
and stl beside independent references.

- filter: recursive with initial values against scipy.signal.lfilter (zi
  from lfiltic), convolution against numpy.convolve (one- and two-sided,
  circular against the periodic extension).
- ksmooth: the box kernel against the windowed mean, the normal kernel
  against scipy.stats.norm (variance 0.275 h^2 / 2), the Parzen kernel
  against the quadratic B-spline of three boxes of width 0.7085 h
  (scipy.interpolate.BSpline), to 1e-6 (single-precision constants).
- peaks against a plain window scan; cusum against the textbook tabular
  recursion; trading.days against Python's calendar for 1990-2030.
- stl against statsmodels STL with the same windows, degrees, jumps and
  iteration counts, robust and not: 2e-5 of the series' scale (single
  precision).
Run: python3 make_ts_filters_script.py > ts_filters.S
"""
import calendar
import warnings

import numpy as np
import scipy.interpolate
import scipy.signal
import scipy.stats
from statsmodels.tsa.seasonal import STL

warnings.simplefilter('ignore')
rng = np.random.default_rng(20261230)
out = []
emit = out.append


def sv(v):
    return 'c(' + ', '.join('NA' if np.isnan(a) else repr(float(a)) for a in np.ravel(v, order='F')) + ')'


emit('agrees <- function(a, b, tol) all(is.na(a) == is.na(b)) && all(abs(a - b) < tol, na.rm = T)')

emit('# filter: recursive with initial values, and convolution.')
x = np.round(rng.standard_normal(40), 6)
f = np.array([0.5, -0.3, 0.1])
init = np.array([1.5, -2.0, 0.25])  # y(0), y(-1), y(-2)
a = np.r_[1.0, -f]
zi = scipy.signal.lfiltic([1.0], a, y=init)
y, _ = scipy.signal.lfilter([1.0], a, x, zi=zi)
emit(f'x <- {sv(x)}')
emit(f'agrees(filter(x, {sv(f)}, method = "recursive", init = {sv(init)}), {sv(y)}, 1e-12)')
y0, _ = scipy.signal.lfilter([1.0], a, x, zi=np.zeros(3))
emit(f'agrees(filter(x, {sv(f)}, method = "rec"), {sv(y0)}, 1e-12)')
w = np.array([0.2, 0.5, -0.1, 0.4])
n, m = len(x), len(w)
h = m // 2
full = np.convolve(x, w)
two = np.full(n, np.nan)
for i in range(n):
    if m - 1 - h <= i <= n - 1 - h:
        two[i] = full[i + h]
one = np.full(n, np.nan)
one[m - 1:] = full[m - 1:n]
ext = np.r_[x, x, x]
circ = np.array([sum(w[t] * ext[n + i + h - t] for t in range(m)) for i in range(n)])
emit(f'agrees(filter(x, {sv(w)}), {sv(two)}, 1e-12)')
emit(f'agrees(filter(x, {sv(w)}, sides = 1), {sv(one)}, 1e-12)')
emit(f'agrees(filter(x, {sv(w)}, circular = T), {sv(circ)}, 1e-12)')
emit('# Two columns, each on its own; the time base is kept.')
emit('z <- filter(rts(cbind(1:6, c(2, 4, 6, 8, 10, 12)), start = 1990, frequency = 4), c(0.5, 0.5), sides = 1)')
emit('z')
emit('tsp(z)')
emit('filter(c(1, 0, 0, 0), 0.5, method = "recursive", init = 2)')
emit('filter(c(1.5, 2, 3), c(0, 1), method = "recursive", init = c(10, 20))')
emit('filter(c(1.5, NA, 3, 4, 5), c(1, 1)/2)')

emit('# ksmooth: box, normal and Parzen kernels, density and regression.')
xs = np.round(np.sort(rng.uniform(0, 10, 60)), 4)
ys = np.round(np.sin(xs) + 0.2 * rng.standard_normal(60), 4)
pts = np.linspace(-1, 11, 25)
emit(f'xs <- {sv(xs)}')
emit(f'ys <- {sv(ys)}')
emit(f'pts <- {sv(pts)}')
bw = 1.3
box = []
for p in pts:
    sel = np.abs(p - xs) / bw <= 0.5
    box.append(ys[sel].mean() if sel.any() else np.nan)
emit(f'agrees(ksmooth(xs, ys, "box", {bw}, x.points = pts)$y, {sv(box)}, 1e-12)')
sd = np.sqrt(0.27500879764556885 / 2) * bw
kn = scipy.stats.norm.pdf(pts[:, None] - xs[None, :], scale=sd)
emit(f'agrees(ksmooth(xs, kernel = "normal", bandwidth = {bw}, x.points = pts)$y, {sv(kn.mean(axis=1))}, 1e-6)')
emit(f'agrees(ksmooth(xs, ys, "normal", {bw}, x.points = pts)$y, {sv((kn * ys).sum(1) / kn.sum(1))}, 1e-6)')
wb = 0.7084967 * bw
spline = scipy.interpolate.BSpline.basis_element(np.array([-1.5, -0.5, 0.5, 1.5]) * wb, extrapolate=False)
d = pts[:, None] - xs[None, :]
kp = np.nan_to_num(spline(d)) / wb
dens = kp.mean(axis=1)
emit(f'agrees(ksmooth(xs, kernel = "parzen", bandwidth = {bw}, x.points = pts)$y, {sv(dens)}, 1e-6)')
den = kp.sum(1)
reg = np.where(den > 0, (kp * ys).sum(1) / np.where(den > 0, den, 1), np.nan)
emit(f'agrees(ksmooth(xs, ys, "parzen", {bw}, x.points = pts)$y, {sv(reg)}, 1e-6)')
emit('# The triangle integrates to 0.8535534, the others to 1.')
emit('g <- seq(-3, 3, length = 6001)')
emit('sapply(c("box", "triangle", "parzen", "normal"), function(k, g) round(sum(ksmooth(0, kernel = k, bandwidth = 1, x.points = g)$y) * 0.001, 5), g)')
emit('# Nothing in reach: NA.')
emit('ksmooth(c(1, 2), c(5, 6), "box", 0.5, x.points = c(1.1, 50))$y')

emit('# peaks: the worked column, missing values, and held-out data against a window scan.')
emit('peaks(c(1, 3, 2, 5, 5, 4, 1, 0, 2, 2))')
emit('which(peaks(c(1, 3, 2, 5, 5, 4, 1, 0, 2, 2), strict = F))')
emit('which(peaks(c(1, 3, 2, 5, 5, 4, 1, 0, 2, 2), span = 5, strict = F))')
emit('peaks(c(1, NA, 2, 0.5, NA, 0.1, 3))')
emit('all(peaks(1:5, span = 1))')
pk = np.round(rng.standard_normal(80), 1)
for span, strict in ((5, True), (5, False), (9, True)):
    hh = span // 2
    want = np.zeros(80, bool)
    for i in range(hh, 80 - hh):
        win = np.r_[pk[i - hh:i], pk[i + 1:i + hh + 1]]
        want[i] = (pk[i] > win).all() if strict else (pk[i] >= win).all()
    emit(f'all(peaks({sv(pk)}, span = {span}, strict = {"T" if strict else "F"}) == {sv(want.astype(float))})')

emit('# demod: a cosine has amplitude 1 and phase 0 away from the ends; a constant has amplitude 0.')
emit('d <- demod(rts(cos(2 * pi * 0.1 * (0:199)) + 3, frequency = 1), 0.1, 41)')
emit('c(sum(is.na(d$amplitude)), round(range(d$amplitude, na.rm = T), 3), round(range(d$phase, na.rm = T), 3))')
emit('round(sum(d$weights), 12)')
emit('d <- demod(rep(2.5, 30), 0.2, 5)')
emit('c(d$amplitude[1:3], d$phase[3], d$amplitude[28:30])')

emit('# cusum against the tabular recursion, with a restart and a fast initial response.')
zc = np.round(rng.standard_normal(50) + np.r_[np.zeros(20), np.full(15, 1.5), np.full(15, -1.5)], 3)
k, hcu, head = 0.5, 4.0, 2.0


def tabular(z, fir, reset):
    up, lo = np.zeros(len(z)), np.zeros(len(z))
    iu, il = [], []
    for t in range(len(z)):
        pu = 0.0 if t == 0 or t == reset else (head if fir and up[t - 1] >= hcu else up[t - 1])
        pl = 0.0 if t == 0 or t == reset else (head if fir and lo[t - 1] >= hcu else lo[t - 1])
        up[t] = max(0.0, z[t] - k + pu)
        lo[t] = max(0.0, -z[t] - k + pl)
        if up[t] >= hcu:
            iu.append(t + 1)
        if lo[t] >= hcu:
            il.append(t + 1)
    return up, -lo, iu, il


emit(f'zc <- {sv(zc)}')
for fir, reset in ((False, 0), (True, 0), (False, 30)):
    up, lo, iu, il = tabular(zc, fir, reset)
    emit(f'cs <- cusum(zc, k = {k}, h = {hcu}, fir = {"T" if fir else "F"}, head = {head}, reset = {reset})')
    emit(f'c(agrees(cs$upper, {sv(up)}, 1e-12), agrees(cs$lower, {sv(lo)}, 1e-12), '
         f'identical(cs$signal.upper, as.integer({sv(iu) if iu else "integer(0)"})), '
         f'identical(cs$signal.lower, as.integer({sv(il) if il else "integer(0)"})))')

emit('# trading.days: every month of 1990-2030 against the calendar.')
rows = []
for yr in range(1990, 2031):
    for mo in range(1, 13):
        days = calendar.monthrange(yr, mo)[1]
        count = [0] * 7  # Monday = 0 ... Sunday = 6
        for dd in range(1, days + 1):
            count[calendar.weekday(yr, mo, dd)] += 1
        fri = count[4]
        rows.append([days, count[5] - fri, count[6] - fri, count[0] - fri, count[1] - fri, count[2] - fri,
                     count[3] - fri])
rows = np.array(rows, float)
emit('td <- trading.days(rts(double(492), start = c(1990, 1), frequency = 12))')
emit(f'all(as.vector(td) == {sv(rows)})')
emit('trading.days(rts(1:3, start = c(2024, 2), frequency = 12))')

emit('# stl against statsmodels STL, plain and robust.')
tt = np.arange(144)
series = np.round(10 + 0.05 * tt + 2 * np.sin(2 * np.pi * tt / 12) + np.cos(4 * np.pi * tt / 12)
                  + 0.4 * rng.standard_normal(144), 4)
series[[30, 77, 100]] += [6, -7, 5]
emit(f'y <- rts({sv(series)}, start = c(1980, 1), frequency = 12)')
for robust in (False, True):
    r = STL(series, period=12, seasonal=7, trend=23, low_pass=13, seasonal_deg=0, trend_deg=1,
            low_pass_deg=1, seasonal_jump=1, trend_jump=3, low_pass_jump=2, robust=robust).fit(
        inner_iter=1 if robust else 2, outer_iter=15 if robust else 0)
    emit(f's <- stl(y, 7, tt.window = 23, low.window = 13, ss.jump = 1, tt.jump = 3, low.jump = 2, robust = {"T" if robust else "F"})')
    emit(f'c(agrees(s$seasonal, {sv(r.seasonal)}, 2e-4), agrees(s$trend, {sv(r.trend)}, 2e-4), '
         f'agrees(s$weights, {sv(r.weights)}, 1e-4), agrees(s$remainder, {sv(r.resid)}, 2e-4))')
emit('s$windows')
emit('s <- stl(y, 11)')
emit('c(s$windows, s$jumps, s$inner, s$outer)')
emit('# An exactly periodic series: trend its mean, season its pattern less the mean.')
emit('s <- stl(rts(rep(c(1, 3, 2, 5), 6), frequency = 4), 7)')
emit('c(range(s$trend), round(s$seasonal[1:4], 5))')

emit('# The common span free of missing values.')
emit('sp <- function(x, s) unlist(.Fortran("tsmiss8", as.double(x), as.integer(length(x) %/% s), as.integer(s), first = integer(1), len = integer(1), ier = integer(1), NAOK = T)[4:6])')
emit('sp(c(NA, 1, 2, 3, 4, 5, 6, NA), 2)')
emit('sp(c(1, NA, 3), 1)')
emit('sp(c(NA, NA), 1)')

emit('# Mistakes: each an error naming its cause.')
emit('{')
emit('\ttry(filter(1:3, rep(0.25, 4)))')
emit('\ttry(filter(1:5, c(0.5, 0.5), method = "recursive", init = 1))')
emit('\ttry(ksmooth(1:3, 1:3, "epanechnikov"))')
emit('\ttry(ksmooth(double(0)))')
emit('\ttry(stl(rts(1:30, frequency = 12)))')
emit('\ttry(stl(rts(1:10, frequency = 12), 7))')
emit('\ttry(demod(1:20, 0.1))')
emit('\ttry(trading.days(rts(1:5, frequency = 4)))')
emit('\ttry(.Fortran("recfil8", as.double(1:2), as.double(1:3), double(3), 2:2, 3:3, y = double(2)))')
emit('}')
print('\n'.join(out))
