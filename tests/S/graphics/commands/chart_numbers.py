#!/usr/bin/env python3
"""Box plot statistics and histogram counts from S, against numpy.

Usage: chart_numbers.py kelb home

boxplot(plot = F) of samples of 1 to 40 values, of samples with far
outliers, with range 0, 0.5 and 1.5, of lists of named groups with NULL,
all-NA and Inf-holding groups: the quartiles and median are numpy's
percentile(method = "averaged_inverted_cdf") of the single-precision data,
the whiskers the extreme data within the fences, the outliers (low ones,
then high ones, group by group) with their group numbers, the notches
median +- 1.7 (1.25 I) / (1.35 sqrt(n)).  hist(plot = F): the counts equal
numpy.histogram's over the same breaks, given or chosen (data lie off the
breaks), they add up to n, and probability densities integrate to 1; data
whose minimum is 0 start at a break of 0, whose class takes the zeros.
Run with /usr/bin/python3 (numpy); exits 77 (skipped) without numpy.
"""
import os
import subprocess
import sys
import tempfile

try:
    import numpy as np
except ImportError:
    np = None

TOL = 2e-6  # relative, on single-precision values


def s_vector(values):
    return 'c(%s)' % ', '.join('NA' if v is None else repr(float(v)) for v in values)


def run_s(kelb, home, program):
    work = tempfile.mkdtemp()
    script = os.path.join(work, 'numbers.S')
    open(script, 'w').write(program)
    env = dict(os.environ, S_HOME=home, S_SILENT_STARTUP='1')
    run = subprocess.run([kelb, '/BATCH', script], capture_output=True, text=True, env=env, cwd=work)
    if run.returncode != 0 or 'Problem' in run.stdout or run.stderr.strip():
        sys.exit('the S program failed: %s%s' % (run.stdout[-3000:], run.stderr))
    lines = {}
    for line in run.stdout.splitlines():
        words = line.split()
        if words and words[0].startswith('@'):
            lines[words[0][1:]] = [float(w) if w != 'NA' else float('nan') for w in words[1:]]
    return lines


def reference_box(values, rng):
    """The statistics of one group: stats (5), conf (2), outliers."""
    x = np.sort(np.array([v for v in values if v is not None and np.isfinite(v)], dtype=np.float32))
    n = len(x)
    if n == 0:
        return [0.0] * 5, [0.0, 0.0], [], 0
    q75, q50, q25 = (float(np.float32(q)) for q in
                     np.percentile(x.astype(np.float64), [75, 50, 25], method='averaged_inverted_cdf'))
    reach = float(np.float32(1.5) * np.float32(rng))
    if reach > 0:
        d = reach * (q75 - q25)
        lower, upper = q25 - d, q75 + d
        inside = x[(x >= lower) & (x <= upper)]
        low, high = x[x < lower], x[x > upper]
        stats = [float(inside.max()), q75, q50, q25, float(inside.min())]
        out = [float(v) for v in low] + [float(v) for v in high]
    else:
        stats = [float(x[-1]), q75, q50, q25, float(x[0])]
        out = []
    h = 1.7 * float(np.float32(1.25 * np.float32(q75 - q25))) / (1.35 * np.sqrt(n))
    return stats, [q50 + h, q50 - h], out, n


def close(a, b):
    a, b = np.asarray(a, dtype=float), np.asarray(b, dtype=float)
    return a.shape == b.shape and np.allclose(a, b, rtol=TOL, atol=1e-6)


def box_cases(gen):
    cases = []  # (label, groups, range, names or None)
    for n in range(1, 41):
        cases.append(('n%d' % n, [np.round(gen.normal(10, 3, n), 3)], 1, None))
    for k in range(8):
        base = gen.normal(0, 1, 30 + 5 * k)
        far = gen.choice([-1, 1], 4) * gen.uniform(6, 20, 4)
        cases.append(('far%d' % k, [np.concatenate([base, far])], [1, 0.5, 1.5, 0][k % 4], None))
    # long enough for the sort by bits, with ties and both signs
    cases.append(('long', [np.concatenate([np.round(gen.normal(0, 50, 6000)) / 4, [900, -700, 0, 0]])], 1, None))
    cases.append(('edge5', [[1, 2, 3, 4, 5]], 1, None))
    cases.append(('edge100', [[1, 2, 3, 4, 100]], 1, None))
    cases.append(('edge4', [[1, 2, 3, 10]], 1, None))
    cases.append(('range0', [[1, 2, 3, 4, 100, -50]], 0, None))
    cases.append(('single', [[7.25]], 1, None))
    return cases


def check_boxes(kelb, home, gen):
    cases = box_cases(gen)
    lines = []
    for label, groups, rng, _ in cases:
        lines.append('b <- boxplot(%s, range = %r, plot = F)' % (s_vector(groups[0]), float(rng)))
        lines.append('cat("@%s.stats", as.double(b$stats), "\\n")' % label)
        lines.append('cat("@%s.conf", as.double(b$conf), "\\n")' % label)
        lines.append('cat("@%s.n", b$n, "\\n")' % label)
        lines.append('cat("@%s.out", as.double(b$out), "\\n")' % label)
        lines.append('cat("@%s.group", b$group, "\\n")' % label)
    # groups of a list, with names, a NULL and an all-NA group, NA and Inf
    # removed, outliers in several groups
    listed = [list(np.round(gen.normal(0, 1, 25), 2)) + [9.5, -8.25], None, [None, None],
              [1, 2, None, float('inf'), 3, 4, 40, -30, float('-inf')]]
    finite = [None if v is not None and abs(v) == float('inf') else v for v in listed[3]]
    lines.append('g <- list(a = %s, b = NULL, c = %s, d = %s)' % (
        s_vector(listed[0]), s_vector(listed[2]), s_vector(finite)))
    lines.append('g$d[4] <- Inf')
    lines.append('g$d[9] <- -Inf')
    lines.append('b <- boxplot(g, plot = F)')
    for part in ('stats', 'conf', 'out'):
        lines.append('cat("@list.%s", as.double(b$%s), "\\n")' % (part, part))
    lines.append('cat("@list.n", b$n, "\\n")')
    lines.append('cat("@list.group", b$group, "\\n")')
    lines.append('cat("@list.names", match(b$names, c("a", "b", "c", "d"), 0), "\\n")')
    lines.append('b <- boxplot(g, plot = F, names = c("w", "x", "y", "z"))')
    lines.append('cat("@list.given", match(b$names, c("w", "x", "y", "z")), "\\n")')
    got = run_s(kelb, home, '\n'.join(lines) + '\n')

    for label, groups, rng, _ in cases:
        stats, conf, out, n = reference_box(groups[0], rng)
        assert close(got[label + '.stats'], stats), (label, got[label + '.stats'], stats)
        assert close(got[label + '.conf'], conf), (label, got[label + '.conf'], conf)
        assert got[label + '.n'] == [n], (label, got[label + '.n'])
        assert close(got[label + '.out'], out), (label, got[label + '.out'], out)
        assert got[label + '.group'] == [1.0] * len(out), label
    assert close(got['edge5.conf'], [4.40789, 1.59211]) or np.allclose(got['edge5.conf'], [4.40789, 1.59211], atol=1e-5)
    assert close(got['edge100.stats'], [4, 4, 3, 2, 1]) and got['edge100.out'] == [100.0]
    assert close(got['edge4.stats'][1:4], [6.5, 2.5, 1.5])
    assert got['range0.out'] == [] and close(got['range0.stats'][::4], [100, -50])

    ref = [reference_box(g if g is not None else [], 1) for g in listed]
    stats = sum((r[0] for r in ref), [])
    conf = sum((r[1] for r in ref), [])
    out = sum((r[2] for r in ref), [])
    group = sum(([k + 1.0] * len(r[2]) for k, r in enumerate(ref)), [])
    assert close(got['list.stats'], stats), (got['list.stats'], stats)
    assert close(got['list.conf'], conf), (got['list.conf'], conf)
    assert close(got['list.out'], out) and got['list.group'] == group, (got['list.out'], out, got['list.group'])
    assert got['list.n'] == [27.0, 0.0, 0.0, 6.0], got['list.n']
    # empty groups keep an empty default name
    assert got['list.names'] == [1.0, 0.0, 0.0, 4.0], got['list.names']
    assert got['list.given'] == [1.0, 2.0, 3.0, 4.0]


def check_hist(kelb, home, gen):
    samples = [gen.normal(50, 10, 200), gen.exponential(3, 500), gen.uniform(-1, 1, 37)]
    samples = [np.round(s, 4) + 0.00003 for s in samples]  # off every break
    lines = []
    for k, s in enumerate(samples):
        lines.append('x%d <- %s' % (k, s_vector(s)))
        lines.append('h <- hist(x%d, plot = F)' % k)
        lines.append('cat("@chosen%d.breaks", h$breaks, "\\n")' % k)
        lines.append('cat("@chosen%d.counts", h$counts, "\\n")' % k)
        lines.append('h <- hist(x%d, nclass = 20, plot = F)' % k)
        lines.append('cat("@twenty%d.breaks", h$breaks, "\\n")' % k)
        lines.append('cat("@twenty%d.counts", h$counts, "\\n")' % k)
        given = np.linspace(s.min() - 1, s.max() + 1, 7)
        given[3] += 0.37
        lines.append('h <- hist(x%d, breaks = %s, plot = F)' % (k, s_vector(given)))
        lines.append('cat("@given%d.counts", h$counts, "\\n")' % k)
        lines.append('h <- hist(x%d, breaks = %s, probability = T, plot = F)' % (k, s_vector(given)))
        lines.append('cat("@density%d", sum(h$counts * diff(h$breaks)), "\\n")' % k)
        lines.append('h <- hist(c(x%d, NA, Inf), plot = F)' % k)
        lines.append('cat("@finite%d.counts", h$counts, "\\n")' % k)
    got = run_s(kelb, home, '\n'.join(lines) + '\n')
    for k, s in enumerate(samples):
        x = s.astype(np.float32).astype(np.float64)
        for kind in ('chosen', 'twenty'):
            breaks = np.array(got['%s%d.breaks' % (kind, k)])
            assert np.all(np.diff(breaks) > 0) and breaks[0] < x.min() and breaks[-1] >= x.max(), breaks
            assert np.min(np.abs(x[:, None] - breaks[None, :])) > 1e-6, 'data on a break'
            counts = got['%s%d.counts' % (kind, k)]
            assert counts == list(np.histogram(x, bins=breaks)[0].astype(float)), (kind, k)
            assert sum(counts) == len(x)
        given = np.linspace(s.min() - 1, s.max() + 1, 7)
        given[3] += 0.37
        given = given.astype(np.float32).astype(np.float64)
        assert got['given%d.counts' % k] == list(np.histogram(x, bins=given)[0].astype(float)), k
        assert abs(got['density%d' % k][0] - 1) < 1e-6, got['density%d' % k]
        assert got['finite%d.counts' % k] == got['chosen%d.counts' % k]
    # Data whose minimum lies on a rounded limit (zeros, counts): the
    # lowest break is that minimum and its class takes it, so no bar lies
    # wholly below the data; given breaks may start at the minimum too.
    zeros = [np.concatenate([np.zeros(6), np.round(gen.exponential(8, 120), 4) + 0.00003]),
             np.array([0.0, 0, 0, 5.5, 12.5, 17.5, 33.5, 41.5, 44.5])]
    zlines = []
    for k, s in enumerate(zeros):
        zlines.append('z%d <- %s' % (k, s_vector(s)))
        zlines.append('h <- hist(z%d, plot = F)' % k)
        zlines.append('cat("@zero%d.breaks", h$breaks, "\\n")' % k)
        zlines.append('cat("@zero%d.counts", h$counts, "\\n")' % k)
        zlines.append('cat("@zero%d.given", hist(z%d, breaks = c(0, 25, 100), plot = F)$counts, "\\n")' % (k, k))
    zgot = run_s(kelb, home, '\n'.join(zlines) + '\n')
    for k, x in enumerate(zeros):
        breaks = np.array(zgot['zero%d.breaks' % k])
        assert breaks[0] == 0 and breaks[1] > 0 and breaks[-1] >= x.max(), (k, breaks)
        assert zgot['zero%d.counts' % k] == list(np.histogram(x, bins=breaks)[0].astype(float)), k
        assert zgot['zero%d.given' % k] == list(np.histogram(x, bins=[0, 25, 100])[0].astype(float)), k
    # twenty classes asked: steps of 1, 2 or 5 times a power of ten give
    # between about 10 and 40, and more than the default's
    for k in range(len(samples)):
        asked, chosen = len(got['twenty%d.counts' % k]), len(got['chosen%d.counts' % k])
        assert 10 <= asked <= 40 and asked > chosen, (k, asked, chosen)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if np is None:
        print('numpy is not installed: skipped')
        return 77
    kelb, home = sys.argv[1:]
    gen = np.random.default_rng(20261230)
    check_boxes(kelb, home, gen)
    check_hist(kelb, home, gen)
    print('ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
