#!/usr/bin/env python3
"""Writes smooth_golden.inc: independent references for the smoothing
routines, as C++ initialisers the unit tests include.

- the super smoother, written from the method's steps with every window's
  statistics computed afresh (two-pass sums over the window, no updating),
  with the single-precision span constants widened to double;
- running lines at fixed spans, and the leave-one-out span choice, by direct
  weighted least squares over each window (double; the routine is single);
- Tukey's 4, 3R, S, 2, H, the compound 4(3RSR)2H and twicing on integer
  sequences (exact: every intermediate value is a short dyadic fraction);
- the UCV, BCV and plug-in functionals summed over all pairs without binning.
"""
import numpy as np

rng = np.random.default_rng(20261230)
f32 = lambda v: float(np.float32(v))
SPANS = [f32(0.05), f32(0.2), f32(0.5)]
BIG, RATIO, EPS = f32(1e20), f32(1e-7), f32(1e-3)


def window_fit(x, y, w, j, idx, shifts, vsmlsq):
    xs = np.array([x[k] + s for k, s in zip(idx, shifts)])
    ys, ws = y[idx], w[idx]
    W = ws.sum()
    xm = (ws * xs).sum() / W
    ym = (ws * ys).sum() / W
    V = (ws * (xs - xm) ** 2).sum()
    C = (ws * (xs - xm) * (ys - ym)).sum()
    sloped = V > vsmlsq
    a = C / V if sloped else 0.0
    fit = a * (x[j] - xm) + ym
    h = 1 / W + ((x[j] - xm) ** 2 / V if sloped else 0.0)
    return fit, 1 - w[j] * h


def running_lines(x, y, w, span, iper, vsmlsq):
    n = len(x)
    hw = max(2, int(0.5 * span * n + 0.5))
    assert 2 * hw + 1 <= n
    smo, acvr = np.zeros(n), np.zeros(n)
    for j in range(n):
        if abs(iper) == 2:
            ks = range(j - hw, j + hw + 1)
            idx = [k % n for k in ks]
            shifts = [-1.0 if k < 0 else 1.0 if k >= n else 0.0 for k in ks]
        else:
            lo = min(max(j - hw, 0), n - 2 * hw - 1)
            idx = list(range(lo, lo + 2 * hw + 1))
            shifts = [0.0] * len(idx)
        smo[j], d = window_fit(x, y, w, j, idx, shifts, vsmlsq)
        acvr[j] = abs(y[j] - smo[j]) / d if d > 0 else (acvr[j - 1] if j else 0.0)
    j = 0
    while j < n:
        e = j
        while e + 1 < n and x[e + 1] <= x[e]:
            e += 1
        if e > j:
            sw = w[j:e + 1].sum()
            smo[j:e + 1] = (w[j:e + 1] * smo[j:e + 1]).sum() / sw if sw > 0 else 0.0
        j = e + 1
    return smo, acvr


def supsmu(x, y, w, iper, span, bass):
    n = len(x)
    i, k = n // 4, 3 * (n // 4)
    scale = x[k - 1] - x[i - 1]
    while scale <= 0:
        k = k + 1 if k < n else k
        i = i - 1 if i > 1 else i
        scale = x[k - 1] - x[i - 1]
    vsmlsq = (EPS * scale) ** 2
    jper = iper
    if jper == 2 and (x[0] < 0 or x[-1] > 1):
        jper = 1
    if jper not in (1, 2):
        jper = 1
    if span > 0:
        return running_lines(x, y, w, span, jper, vsmlsq)
    sm, rs = [], []
    for s in SPANS:
        f, r = running_lines(x, y, w, s, jper, vsmlsq)
        sm.append(f)
        rs.append(running_lines(x, r, w, SPANS[1], -jper, vsmlsq)[0])
    chosen = np.zeros(n)
    for j in range(n):
        rmin = BIG
        for p in range(3):
            if rs[p][j] < rmin:
                rmin, chosen[j] = rs[p][j], SPANS[p]
        if rmin > 0 and 0 < bass <= 10 and rmin < rs[2][j]:
            r = max(RATIO, rmin / rs[2][j])
            chosen[j] += (SPANS[2] - chosen[j]) * r ** (10 - bass)
    sspan = running_lines(x, chosen, w, SPANS[1], -jper, vsmlsq)[0]
    inter = np.zeros(n)
    for j in range(n):
        s = min(max(sspan[j], SPANS[0]), SPANS[2])
        f = s - SPANS[1]
        if f < 0:
            f = -f / (SPANS[1] - SPANS[0])
            inter[j] = (1 - f) * sm[1][j] + f * sm[0][j]
        else:
            f = f / (SPANS[2] - SPANS[1])
            inter[j] = (1 - f) * sm[1][j] + f * sm[2][j]
    return running_lines(x, inter, w, SPANS[0], -jper, vsmlsq)[0], None


def line_fit(x, y, w, span, cross):
    """Running lines of the span-choice smoother, centred on the mean."""
    n = len(x)
    yy = y.copy()
    if span >= 1:
        k = n
    else:
        k = max(1, int(np.float32(n) * np.float32(span)) // 2)
    smo, dof = np.zeros(n), -1.0
    for j in range(n):
        idx = [i for i in range(max(0, j - k), min(n, j + k + 1)) if not (cross and i == j)]
        xs, ys, ws = x[idx], yy[idx], w[idx]
        W = ws.sum()
        xm, ym = (ws * xs).sum() / W, (ws * ys).sum() / W
        V = (ws * (xs - xm) ** 2).sum()
        C = (ws * (xs - xm) * (ys - ym)).sum()
        if span >= 1:
            # one line: the slope about the window's mean of x, not of y
            smo[j] = C / V * (x[j] - xm) if V > 0 else 0.0
        elif V > 0:
            smo[j] = C / V * (x[j] - xm) + ym
            dof += w[j] / W + w[j] * (x[j] - xm) ** 2 / V
        else:
            smo[j] = ym
            dof += w[j] / W
    s0 = (w * y).sum() / w.sum()
    if span < 1:
        smo -= s0
    rss = (w * (y - s0 - smo) ** 2).sum() / w.sum()
    return smo, (1.0 if span >= 1 else dof), rss


def rlsmo_cv(x, y, w):
    cands = [f32(0.3), f32(0.4), f32(0.5), f32(0.6), f32(0.7), 1.0]
    cv = [line_fit(x, y, w, s, True)[2] for s in cands]
    m = min(cv)
    for s, c in zip(cands, cv):
        # a choice this close to the threshold would turn on the last bit
        assert abs(c / (1.01 * m) - 1) > 1e-4 and (c == m or abs(c / m - 1) > 1e-4)
    return [s for s, c in zip(cands, cv) if c <= 1.01 * m][-1]


# ---- Tukey's smoothers, from their definitions -------------------------------
med3 = lambda a, b, c: sorted([a, b, c])[1]
med4 = lambda a, b, c, d: sum(sorted([a, b, c, d])[1:3]) / 2


def four(x):
    n = len(x)
    y = [0.0] * (n - 1)
    for i in range(1, n - 2):
        y[i] = med4(x[i - 1], x[i], x[i + 1], x[i + 2])
    y[0] = med4(x[0], x[1], y[1], 3 * y[1] - 2 * y[2])
    y[n - 2] = med4(x[n - 1], x[n - 2], y[n - 3], 3 * y[n - 3] - 2 * y[n - 4])
    return y


def three_r(x):
    x = list(x)
    n = len(x)
    for _ in range(n):
        w = [med3(x[i - 1], x[i], x[i + 1]) for i in range(1, n - 1)]
        if w == x[1:n - 1]:
            break
        x[1:n - 1] = w
    x[0] = med3(3 * x[1] - 2 * x[2], x[0], x[1])
    x[-1] = med3(3 * x[-2] - 2 * x[-3], x[-1], x[-2])
    return x


def split(x):
    x = list(x)
    n = len(x)
    v = lambda i: x[i - 1]
    f = [None] + [(-1 if v(i) < v(i + 1) else 1 if v(i) > v(i + 1) else 0) for i in range(1, n)] + [2]
    k = 2
    while k <= n - 2:
        if f[k] == 0 and f[k - 1] * f[k + 1] >= 0:
            while k <= n - 2 and f[k] == 0:
                f[k] = 1
                k += 1
        k += 1
    new = {}
    for i in range(3, n - 2):
        if f[i] == 0:
            new[i] = med3(3 * v(i - 1) - 2 * v(i - 2), v(i), v(i - 1))
            new[i + 1] = med3(3 * v(i + 2) - 2 * v(i + 3), v(i + 1), v(i + 2))
    if n >= 5:
        if f[2] == 0:
            x[2] = med3(3 * v(4) - 2 * v(5), v(3), v(4))
        if f[n - 2] == 0:
            x[n - 3] = med3(3 * v(n - 3) - 2 * v(n - 4), v(n - 2), v(n - 3))
    for i, val in new.items():
        x[i - 1] = val
    return x


def split_repeated(x):
    for _ in range(len(x)):
        before = list(x)
        x = three_r(split(x))
        if x == before:
            break
    return x


def hanning(x):
    return [x[0]] + [(x[i - 1] + 2 * x[i] + x[i + 1]) / 4 for i in range(1, len(x) - 1)] + [x[-1]]


def compound(x):
    n = len(x)
    y = split_repeated(three_r(four(x)))
    w = list(y)
    z = [0.0] * n
    for i in range(len(w) - 1):
        z[i + 1] = (w[i] + w[i + 1]) / 2
    z[0] = (2.5 * z[1] + w[0] - 1.5 * z[2]) / 2
    z[-1] = (2.5 * z[-2] + w[-1] - 1.5 * z[-3]) / 2
    z = hanning(z)
    z[0] = (z[0] - z[2]) / 2 + z[1]
    z[-1] = (z[-1] - z[-3]) / 2 + z[-2]
    return z


def twice(x):
    y = compound(x)
    r = compound([a - b for a, b in zip(x, y)])
    return [a + b for a, b in zip(y, r)]


# ---- bandwidth criteria over all pairs ------------------------------------------
def pair_sum(x, s, term):
    d = np.abs(x[:, None] - x[None, :])[np.triu_indices(len(x), 1)]
    delta = (d / s) ** 2
    return term(delta).sum()


def ucv(x, h):
    n, s = len(x), h / 4
    S = pair_sum(x, s, lambda t: np.exp(-t / 4) - np.sqrt(8) * np.exp(-t / 2))
    return 1 / (2 * n * s * np.sqrt(np.pi)) + S / (n * n * s * np.sqrt(np.pi))


def bcv(x, h):
    n, s = len(x), h / 4
    S = pair_sum(x, s, lambda t: np.exp(-t / 4) * (t * t - 12 * t + 12))
    return 1 / (2 * n * s * np.sqrt(np.pi)) + S / (64 * n * n * s * np.sqrt(np.pi))


def phi4(x, h):
    n = len(x)
    S = pair_sum(x, h, lambda t: np.exp(-t / 2) * (t * t - 6 * t + 3))
    return (2 * S + 3 * n) / (n * (n - 1) * h ** 5 * np.sqrt(2 * np.pi))


def phi6(x, h):
    n = len(x)
    S = pair_sum(x, h, lambda t: np.exp(-t / 2) * (t ** 3 - 15 * t * t + 45 * t - 15))
    return (2 * S - 15 * n) / (n * (n - 1) * h ** 7 * np.sqrt(2 * np.pi))


# ---- output --------------------------------------------------------------------
def vec(v):
    return "{" + ", ".join(repr(float(a)) for a in v) + "}"



def main():
    lines = ["// made by make_smooth.py; do not edit"]

    lines.append("const supsmu_case supsmu_cases[] = {")
    cases = []
    x100 = np.sort(np.round(rng.uniform(0, 10, 100), 1))  # rounding makes ties
    y100 = np.sin(x100) + rng.normal(0, 0.3, 100)
    w100 = rng.uniform(0.5, 2, 100)
    one100 = np.ones(100)
    cases += [("cv", x100, y100, one100, 1, 0.0, 0.0), ("cv weighted", x100, y100, w100, 1, 0.0, 0.0),
              ("bass 5", x100, y100, one100, 1, 0.0, 5.0), ("bass 10", x100, y100, one100, 1, 0.0, 10.0),
              ("bass above 10", x100, y100, one100, 1, 0.0, 11.0),
              ("fixed 0.3", x100, y100, w100, 1, 0.3, 0.0),
              ("n 100 small span", x100, y100, one100, 1, SPANS[0], 0.0)]
    xp = np.sort(rng.uniform(0, 1, 80))
    yp = np.cos(2 * np.pi * xp) + rng.normal(0, 0.2, 80)
    cases += [("periodic", xp, yp, np.ones(80), 2, 0.0, 0.0),
              ("periodic fixed", xp, yp, np.ones(80), 2, 0.4, 0.0),
              ("periodic outside", xp * 1.5, yp, np.ones(80), 2, 0.0, 0.0)]
    x20 = np.sort(rng.uniform(0, 5, 20))
    y20 = x20 ** 2 + rng.normal(0, 1, 20)
    cases += [("n 20 small span", x20, y20, np.ones(20), 1, SPANS[0], 0.0),
              ("n 20 cv", x20, y20, np.ones(20), 1, 0.0, 0.0)]
    for what, x, y, w, iper, span, bass in cases:
        smo, res = supsmu(x, y, w, iper, span, bass)
        lines.append('    {"%s", %d, %r, %r, %s, %s, %s, %s, %s},' %
                     (what, iper, span, bass, vec(x), vec(y), vec(w), vec(smo),
                      vec(res if res is not None else [])))
    lines.append("};")

    lines.append("const lines_case lines_cases[] = {")
    xl = np.sort(rng.uniform(0, 10, 50)).astype(np.float32).astype(float)
    yl = (np.sin(xl) + rng.normal(0, 0.3, 50)).astype(np.float32).astype(float)
    wl = rng.uniform(0.5, 2, 50).astype(np.float32).astype(float)
    for span in (f32(0.3), f32(0.02), 1.0):
        for cross in (0, 1):
            smo, dof, rss = line_fit(xl, yl, wl, span, cross)
            lines.append("    {%r, %d, %s, %s, %s, %s, %r, %r, %r}," %
                         (span, cross, vec(xl), vec(yl), vec(wl), vec(smo), (wl * yl).sum() / wl.sum(),
                          rss, dof if cross == 0 else 0.0))
    lines.append("};")
    chosen = rlsmo_cv(xl, yl, wl)
    smo, dof, rss = line_fit(xl, yl, wl, chosen, False)
    lines.append("const rlsmo_case rlsmo_reference = {%s, %s, %s, %r, %s, %r, %r};" %
                 (vec(xl), vec(yl), vec(wl), chosen, vec(smo + (wl * yl).sum() / wl.sum()), rss, dof))

    lines.append("const tukey_case tukey_cases[] = {")
    seqs = [[1, 1, 5, 5, 1, 1, 2, 3, 9], [4, 4, 4, 4, 4, 4], [1, 3, 5, 7, 9, 11, 13], [3, 1, 4, 1, 5],
            list(rng.integers(0, 20, 30))]
    for s in seqs:
        s = [float(v) for v in s]
        lines.append("    {%s, %s, %s, %s, %s, %s, %s, %s}," %
                     (vec(s), vec(compound(s)), vec(twice(s)), vec(four(s)), vec(three_r(s)),
                      vec(split(s)), vec(split_repeated(s)), vec(hanning(s))))
    lines.append("};")

    xb = np.concatenate([rng.normal(-2, 0.6, 120), rng.normal(1.5, 1, 80)])
    hs = [1.5, 2.0, 3.0, 4.0, 6.0]
    lines.append("const double bandwidth_sample[] = %s;" % vec(xb))
    lines.append("const criteria_case criteria_cases[] = {")
    for h in hs:
        lines.append("    {%r, %r, %r, %r, %r}," % (h, ucv(xb, h), bcv(xb, h), phi4(xb, h / 4),
                                                     phi6(xb, h / 4)))
    lines.append("};")

    open(__file__.replace("make_smooth.py", "smooth_golden.inc"), "w").write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
