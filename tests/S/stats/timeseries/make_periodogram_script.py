#!/usr/bin/env python3
"""Writes periodogram.S, the test of the spectrum code's transform, tapers, smoothers and
periodogram beside numpy and scipy.

- The transform against numpy.fft on lengths with factors 2, 3, 4, 5, 7 ...
  23, both signs.  Its rotation constant is 2 pi rounded to single precision
  and sin 120 degrees likewise, so it agrees with an exact DFT to about 1e-7
  of the largest component; the check is 1e-6.
- The raw periodogram in decibels (to 1e-5 dB, the transform's 1e-7) against scipy.signal.periodogram (two-sided
  density, boxcar window, no detrending), Daniell-smoothed spectra against a
  numpy circular convolution of the same ordinates, and two series' squared
  coherency and phase against numpy cross-products smoothed the same way.
- filter-free worked values (df, bandwidth, the tapers' factors, the Daniell
  kernels, phase continuation) are in the script as the routines define them.
Run: python3 make_periodogram_script.py > periodogram.S
"""
import numpy as np
import scipy.signal

rng = np.random.default_rng(20261230)


def sv(v):
    return 'c(' + ', '.join(repr(float(a)) for a in np.ravel(v, order='F')) + ')'


def sv9(v):
    """Nine digits: enough for the transform's check at 1e-6."""
    return 'c(' + ', '.join('%.9g' % a for a in np.ravel(v, order='F')) + ')'


def daniell(spans):
    k = np.array([1.0])
    for s in spans:
        if s % 2 == 0:
            s -= 1
        if s < 3:
            continue
        w = np.full(s, 1.0 / (s - 1))
        w[0] = w[-1] = 0.5 / (s - 1)
        k = np.convolve(k, w)
    return k


def smooth_circular(v, kernel):
    """y(k) = sum_s kernel(s) v(k + h + 1 - s), indices modulo n."""
    n, m = len(v), len(kernel)
    h = m // 2
    y = np.zeros(n)
    for k in range(n):
        for s in range(m):
            y[k] += kernel[s] * v[(k + h - s) % n]
    return y


out = []
emit = out.append

emit('# The transform: every length against numpy, forward and back.')
emit('.fft.err <- function(x, y, sign, ref.re, ref.im)')
emit('{')
emit('\tn <- length(x)')
emit('\tf <- .Fortran("fftfac", n, m = integer(1), kt = integer(1), nfac = integer(11), ierr = integer(1))')
emit('\tz <- .Fortran("fftmix8", a = x, b = y, n, n, n, as.integer(sign), f$m, f$kt, f$nfac)')
emit('\tmax(abs(z$a - ref.re), abs(z$b - ref.im))/max(abs(ref.re), abs(ref.im))')
emit('}')
lengths = [2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 19, 23, 24, 25, 27, 30, 32, 36, 45, 48, 49,
           60, 64, 96, 100, 105, 120, 121, 128, 144, 169, 180, 209, 216, 243, 256, 360, 500, 529, ]
emit('err <- double(0)')
for n in lengths:
    x = np.round(rng.standard_normal(n), 4)
    y = np.round(rng.standard_normal(n), 4)
    for sign in ((-1, 1) if n <= 128 else (-1,)):
        X = np.fft.fft(x + 1j * y) if sign < 0 else np.fft.ifft(x + 1j * y) * n
        emit(f'err <- c(err, .fft.err({sv(x)}, {sv(y)}, {sign}, {sv9(X.real)}, {sv9(X.imag)}))')
emit(f'length(err) == {sum(2 if n <= 128 else 1 for n in lengths)}')
emit('max(err) < 1e-6')

emit('# A forward then a backward transform gives the data times n; n = 1 is left alone.')
emit('x <- c(0.5, -1.25, 2, 3.5, -0.75, 1, 0.25, -2, 4, 1.5, -3, 0.125)')
emit('f <- .Fortran("fftfac", 12:12, m = integer(1), kt = integer(1), nfac = integer(11), ierr = integer(1))')
emit('z <- .Fortran("fftmix8", a = x, b = double(12), 12:12, 12:12, 12:12, -1:-1, f$m, f$kt, f$nfac)')
emit('f <- .Fortran("fftfac", 12:12, m = integer(1), kt = integer(1), nfac = integer(11), ierr = integer(1))')
emit('z <- .Fortran("fftmix8", a = z$a, b = z$b, 12:12, 12:12, 12:12, 1:1, f$m, f$kt, f$nfac)')
emit('max(abs(z$a/12 - x), abs(z$b/12)) < 1e-6')
emit('unlist(.Fortran("fftmix8", a = 2.5, b = -1, 1:1, 1:1, 1:1, -1:-1, 0:0, 0:0, integer(11))[1:2])')

# A 3 x 4 array, one dimension at a time, and interleaved pairs.
A = np.round(rng.standard_normal((3, 4)) + 1j * rng.standard_normal((3, 4)), 6)
F = np.fft.fft2(A)
emit('# Two dimensions one at a time.')
emit(f'a <- {sv(A.real)}')
emit(f'b <- {sv(A.imag)}')
emit('f <- .Fortran("fftfac", 3:3, m = integer(1), kt = integer(1), nfac = integer(11), ierr = integer(1))')
emit('z <- .Fortran("fftmix8", a = a, b = b, 12:12, 3:3, 3:3, -1:-1, f$m, f$kt, f$nfac)')
emit('f <- .Fortran("fftfac", 4:4, m = integer(1), kt = integer(1), nfac = integer(11), ierr = integer(1))')
emit('z <- .Fortran("fftmix8", a = z$a, b = z$b, 12:12, 4:4, 12:12, -1:-1, f$m, f$kt, f$nfac)')
emit(f'max(abs(z$a - {sv(F.real)}), abs(z$b - {sv(F.imag)})) < 1e-6')
emit('# The factor records and the lengths near an untransformable one.')
emit('fac <- function(n) unlist(.Fortran("fftfac", as.integer(n), m = integer(1), kt = integer(1), nfac = integer(11), ierr = integer(1))[2:5])')
for n in (8, 12, 16, 30, 36, 96, 100, 120, 128, 144, 209):
    emit(f'fac({n})')
emit('c(fac(210)["ierr"], fac(29)["ierr"], fac(2^30)["ierr"], fac(16^5 * 9)["ierr"], fac(0)["ierr"])')
emit('fac(1)')
emit('# The transform rewrites the record of a length with several square-free factors.')
emit('f <- .Fortran("fftfac", 30:30, m = integer(1), kt = integer(1), nfac = integer(11), ierr = integer(1))')
emit('z <- .Fortran("fftmix8", a = as.double(1:30), b = double(30), 30:30, 30:30, 30:30, -1:-1, f$m, kt = f$kt, nfac = f$nfac)')
emit('c(z$kt, z$nfac[1:4])')
emit('f <- .Fortran("fftfac", 24:24, m = integer(1), kt = integer(1), nfac = integer(11), ierr = integer(1))')
emit('z <- .Fortran("fftmix8", a = as.double(1:24), b = double(24), 24:24, 24:24, 24:24, -1:-1, f$m, kt = f$kt, nfac = f$nfac)')
emit('c(z$kt, z$nfac[1:4])')
emit('rbind(spec.nfft(29), spec.nfft(31), spec.nfft(58), spec.nfft(210), spec.nfft(211), spec.nfft(1000), spec.nfft(1))')

emit('# Tapers: the factors of the total-proportion taper and the per-end bell.')
emit('tp <- function(n, p) unlist(.Fortran("taper8", x = as.double(rep(1, n)), as.integer(n), as.double(p), u1 = double(1), u2 = double(1), u4 = double(1))[c("u1", "u2", "u4")])')
emit('round(rbind(tp(10, 0.5), tp(100, 0.2), tp(11, 1), tp(10, 0.1), tp(10, 0), tp(10, -1), tp(10, 1.5)), 6)')
emit('round(.Fortran("taper8", x = as.double(rep(1, 10)), 10:10, 0.5, double(1), double(1), double(1))$x, 7)')
emit('st <- function(n, p) .Fortran("spectaper8", x = as.double(rep(1, n)), as.integer(n), as.integer(n), as.double(p))$x')
emit('st(10, 0.1)')
emit('all(st(10, 0.6) == st(10, 0.5))')
emit('st(10, -0.2)')
emit('round(st(5, 0.5), 6)')

emit('# Kernels and convolution.')
emit('dk <- function(spans, m) .Fortran("daniell8", as.integer(spans), length(spans), kernel = double(m), as.integer(m), double(max(spans)), double(m))$kernel')
emit('rbind(dk(3, 3), dk(4, 3), dk(2, 3))')
emit('dk(c(3, 3), 5)')
emit('dk(c(5, 3), 7)')
emit('dk(3, 7)')
emit('round(dk(7, 9) * 12, 10)')
emit('cv <- function(x, w, type, iend, y = rep(-9, length(x))) .Fortran("cvm8", as.double(x), as.double(w), length(x), length(w), as.integer(type), as.integer(iend), y = as.double(y))$y')
emit('cv(1:6, c(0.25, 0.5, 0.25), 2, 0)')
emit('cv(1:6, c(0.25, 0.5, 0.25), 2, 1)')
emit('cv(1:6, c(0.25, 0.5, 0.25), 2, 2)')
emit('cv(1:6, c(1, 2, 3), 1, 0)')
emit('cv(1:6, c(1, 2, 3), 1, 1)')
emit('cv(1:3, 2, 1, 0)')
emit('cv(1:3, 1:7, 2, 2)')
emit('md <- function(x, m, s) .Fortran("moddan8", x = as.double(x), copy = double(length(x)), length(x), as.integer(m), as.double(s))[1:2]')
emit('md(c(1, 1, 1), 1, -1)$x')
emit('md(c(1, 1, 1), 1, 1)$x')
emit('md(c(4, 1, 2), 0, 1)')
emit('round(md(c(1, 4, 9, 16, 25), 2, 1)$x, 10)')

emit('# Phases made continuous.')
emit('ph <- function(p) round(.Fortran("phscont8", ph = as.double(p), length(p), NAOK = T)$ph, 4)')
emit('ph(c(0.1, 3.0, -3.0, 2.9, -2.8, 0.0))')
emit('ph(c(3.1, -3.1, NA, -3.0, 3.0, -3.0))')

# Three series of 10 values padded to 12: the worked degrees of freedom.
emit('# The periodogram: three series padded to 12, kernel (1, 2, 1)/4, taper 0.1, dt 0.5.')
X3 = np.zeros((12, 3))
X3[:10] = np.round(rng.standard_normal((10, 3)), 6)
emit(f'x3 <- {sv(X3)}')
emit('p3 <- .Fortran("pgram8", x3, 12:12, 10:10, 12:12, 3:3, c(0.25, 0.5, 0.25), 3:3, 0.1, spec = double(8 * 9), 0.5, re = double(36), im = double(36), freq = double(12), double(12), df = double(1), bandwidth = double(1), ierr = integer(1))')
emit('c(p3$df, p3$bandwidth, p3$ierr)')
emit('c(p3$df - 3.9813122080032493, p3$bandwidth - 0.12729376930432887)')
emit('p3$freq[1:7]')
emit('# Only the first and the tenth value of each series are tapered (halved).')
T3 = X3.copy()
T3[0] *= 0.5
T3[9] *= 0.5
F3 = np.fft.fft(T3, axis=0) / np.sqrt(12)
emit(f'max(abs(p3$re - {sv(F3.real)}), abs(p3$im - {sv(F3.imag)})) < 1e-6')
u = np.zeros((7, 3))
k3 = np.array([0.25, 0.5, 0.25])
for i in range(3):
    u[:, i] = smooth_circular(np.abs(F3[:, i]) ** 2, k3)[:7]
emit('s3 <- array(p3$spec, c(8, 3, 3))')
emit(f'max(abs(c(s3[1:7, 1, 1], s3[1:7, 2, 2], s3[1:7, 3, 3]) - {sv(10 * np.log10(0.5 * u) + 10 * np.log10(12 / 10))})) < 1e-5')
emit('u <- .Fortran("spcout8", p3$spec, 7:7, 3:3, spec = double(21), coh = double(21), phase = double(21), integ = double(3))')
emit('all(u$spec == c(s3[1:7, 1, 1], s3[1:7, 2, 2], s3[1:7, 3, 3]))')
emit('# Pairs in the order (1, 2), (1, 3), (2, 3); the phase of (1, 3) from the (3, 1) block.')
emit('all(u$coh == c(s3[1:7, 1, 2], s3[1:7, 1, 3], s3[1:7, 2, 3]))')
emit('all(u$integ == c(s3[8, 1, 2], s3[8, 1, 3], s3[8, 2, 3]))')
emit('max(abs(u$phase[8:14] - s3[1:7, 3, 1] - 2 * pi * round((u$phase[8:14] - s3[1:7, 3, 1])/(2 * pi)))) < 1e-6')
emit('# One series: only the spectra are written.')
emit('one <- .Fortran("spcout8", c(1.5, 2, 3, 4), 3:3, 1:1, spec = double(3), coh = as.double(-1), phase = as.double(-1), integ = as.double(-1))')
emit('unlist(one[4:7])')
emit('# An untransformable length writes nothing.')
emit('bad <- .Fortran("pgram8", c(x3, double(17 * 3 - 36)), 29:29, 10:10, 29:29, 1:1, as.double(1), 1:1, as.double(0), spec = as.double(rep(-1, 16)), as.double(1), double(29), double(29), freq = as.double(rep(-1, 29)), double(29), df = as.double(-1), bandwidth = as.double(-1), ierr = integer(1))')
emit('c(bad$ierr, all(bad$spec == -1), all(bad$freq == -1), bad$df, bad$bandwidth)')

emit('# The second series the first delayed by one step: coherency 1, phase 2 pi (k - 1)/8.')
x8 = np.round(rng.standard_normal(8), 6)
emit(f'x8 <- {sv(x8)}')
emit('d8 <- .Fortran("pgram8", c(x8, x8[c(8, 1:7)]), 8:8, 8:8, 8:8, 2:2, as.double(1), 1:1, as.double(0), spec = double(6 * 4), as.double(1), double(16), double(16), freq = double(8), double(8), df = double(1), bandwidth = double(1), ierr = integer(1))')
emit('s8 <- array(d8$spec, c(6, 2, 2))')
emit('round(s8[1:5, 1, 2], 10)')
emit('round(s8[1:4, 2, 1], 6)')
emit('c(round(abs(s8[5, 2, 1]), 6), is.na(s8[6, 1, 2]), d8$df, round(d8$bandwidth, 7))')

emit('# spec.pgram: the raw periodogram against scipy, smoothed spectra, coherency and phase.')
n = 200
x = np.round(np.cumsum(rng.standard_normal(n)) * 0.3 + rng.standard_normal(n), 6)
y = np.round(np.roll(x, 3) * 0.8 + 0.5 * rng.standard_normal(n), 6)
xc, yc = x - x.mean(), y - y.mean()
emit(f'x <- rts({sv(x)}, frequency = 4)')
emit(f'y <- {sv(y)}')
f, P = scipy.signal.periodogram(xc, fs=4, window='boxcar', detrend=False, return_onesided=False, scaling='density')
nfreq = n // 2 + 1
emit('s <- spec.pgram(x, taper = 0, detrend = F, demean = T, plot = F)')
emit(f'max(abs(s$spec - {sv(10 * np.log10(P[:nfreq]))})[-1]) < 1e-5')
emit(f'max(abs(s$freq - {sv(np.abs(f[:nfreq]))})) < 1e-12')
emit('c(s$n.used, s$df, s$method, is.na(s$spec[1]))')
for spans in ([3], [3, 5]):
    k = daniell(spans)
    I = np.abs(np.fft.fft(xc)) ** 2 / n
    sm = smooth_circular(I, k)[:nfreq]
    emit(f's <- spec.pgram(x, spans = {sv(spans)}, taper = 0, detrend = F, demean = T, plot = F)')
    emit(f'max(abs(s$spec - {sv(10 * np.log10(sm / 4))})) < 1e-5')
    emit('c(s$method, round(s$df, 8), round(s$bandwidth, 8))')
k = daniell([5])
X = np.fft.fft(xc) / np.sqrt(n)
Y = np.fft.fft(yc) / np.sqrt(n)
sxx = smooth_circular(np.abs(X) ** 2, k)[:nfreq]
syy = smooth_circular(np.abs(Y) ** 2, k)[:nfreq]
co = smooth_circular((X * np.conj(Y)).real, k)[:nfreq]
qu = smooth_circular((X.real * Y.imag - X.imag * Y.real), k)[:nfreq]
coh = (co ** 2 + qu ** 2) / (sxx * syy)
phase = np.arctan2(-qu, co)
emit('s2 <- spec.pgram(cbind(x, y), spans = 5, taper = 0, detrend = F, demean = T, plot = F)')
emit(f'max(abs(s2$coh - {sv(coh)})) < 1e-6')
emit(f'd <- s2$phase - {sv(phase)}')
emit('max(abs(d - 2 * pi * round(d/(2 * pi)))) < 1e-6')
emit('# Continuous phase: no step of more than pi between neighbours.')
emit('max(abs(diff(s2$phase))) <= pi')
emit('# cbind keeps no time base: the pair is on a unit sampling interval.')
emit(f'round(s2$coh.integrated - {-np.sum(np.log(1 - coh)) * 2 * (0.5 / (n // 2))!r}, 8)')
emit('dim(s2$spec)')

emit('# A tapered, detrended, padded spectrum: degrees of freedom and bandwidth by their formulas.')
emit('s <- spec.pgram(x, spans = c(3, 3), taper = 0.2, pad = 0.1, plot = F)')
kk = daniell([3, 3])
c = (len(kk) + 1) // 2
js = np.arange(1, len(kk) + 1) - c
u2 = 1 - 0.2 * 5 * 2 * 0.125
u4 = 1 - 0.2 * 93 * 2 * 0.0078125
nfft = 220
emit(f'c(s$n.used, round(s$df - {2 / (u4 * np.sum(kk ** 2) / u2 ** 2) * n / nfft!r}, 10), '
     f'round(s$bandwidth - {np.sqrt(np.sum(kk * (js ** 2 + 1 / 12))) * 0.5 / (110 * 0.25)!r}, 10))')
emit('# Odd lengths and a prime: ordinate k sits at k/(n dt), as numpy\'s rfftfreq and a direct')
emit('# periodogram (a sum over the series at each frequency, no transform) place it.')
for n, fr in ((14, 1), (15, 1), (16, 4), (17, 1), (23, 12)):
    x = np.round(rng.standard_normal(n), 6)
    xc = x - x.mean()
    freq = np.fft.rfftfreq(n, d=1 / fr)
    t = np.arange(n)
    direct = np.array([abs(np.sum(xc * np.exp(-2j * np.pi * f / fr * t))) ** 2 / n for f in freq])
    emit(f's <- spec.pgram(rts({sv(x)}, frequency = {fr}), taper = 0, detrend = F, demean = T, plot = F)')
    emit(f'c(length(s$freq) == {len(freq)}, max(abs(s$freq - {sv(freq)})) < 1e-12, '
         f'max(abs(s$spec - {sv(10 * np.log10(np.r_[1.0, direct[1:]] / fr))})[-1]) < 1e-5, '
         f'abs(s$bandwidth - {np.sqrt(1 / 12) * fr / n!r}) < 1e-12)')
emit('# A monthly series of 735 points: grid and bandwidth in cycles per year over 735 points.')
n = 735
x = np.round(np.cumsum(rng.standard_normal(n)) * 0.2 + rng.standard_normal(n), 4)
kk = daniell([3, 5])
c = (len(kk) + 1) // 2
js = np.arange(1, len(kk) + 1) - c
emit(f'x735 <- rts({sv(x)}, start = c(1950, 1), frequency = 12)')
emit('s <- spec.pgram(x735, spans = c(3, 5), taper = 0, plot = F)')
emit(f'c(s$n.used, length(s$freq), max(abs(s$freq - {sv(np.fft.rfftfreq(n, d=1 / 12))})) < 1e-12, '
     f'abs(s$bandwidth - {np.sqrt(np.sum(kk * (js ** 2 + 1 / 12))) * 12 / n!r}) < 1e-12)')
emit('# Lengths the transform cannot take.')
emit('s <- spec.pgram(rnorm(29), fast = T, plot = F)')
emit('s$n.used')
emit('spectrum(x, spans = 3, plot = F)')
emit('spec.taper(1:10, 0.1)')
emit('# Mistakes: each is an error naming its cause.')
emit('{')
emit('\ttry(spec.pgram(rnorm(29), fast = F, plot = F))')
emit('\ttry(spec.pgram(c(1, 2, NA, 4), plot = F))')
emit('\ttry(.Fortran("fftchk", 0:0, integer(1), integer(1)))')
emit('\ttry(spec.taper(1:10, 0.7))')
emit('\ttry(.Fortran("cvm8", as.double(1:3), as.double(1:5), 3:3, 5:5, 2:2, 1:1, y = double(3)))')
emit('\ttry(.Fortran("pgram8", as.double(1:8), 8:8, 9:9, 8:8, 1:1, 1.5, 1:1, 0.5, double(6), 1.5, double(8), double(8), double(8), double(8), double(1), double(1), integer(1)))')
emit('}')
print('\n'.join(out))
