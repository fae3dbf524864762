#!/usr/bin/env python3
"""Side-by-side timings of the robust and multivariate routines against
their Python peers in the same run:

- cor(x, na.method = "available") on 10^5 x 50 with missing values beside
  numpy masked-array correlations (each column centred on the mean of its
  present values, pair sums over the rows where both are present, divided
  by their count less one); the sums of the absolute correlations agree;
- hexbin of 10^6 points beside a vectorised numpy transcription of the
  hexagon lattice rule (32-bit floats, counts by np.unique); the sums of
  cell number times count agree;
- cov.mcd on 10^4 x 5 and 10^5 x 10 normal data with a tenth of the rows
  shifted (numpy's generator, read from one text file by both sides)
  beside scikit-learn's MinCovDet (support fraction h/n, random_state 0):
  the raw determinants are printed (cov.mcd's within 2% of scikit-learn's,
  which refines more starts on large data) and the raw centres agree
  within 0.05;
- ltsreg on 10^4 x 5 with the default population beside numpy's lstsq on
  the same clean data (no peer runs least trimmed squares): the slopes
  agree within 0.05.

Each side runs as whole processes, the work and a baseline that only
builds the data, in alternating rounds (bench/timed_run.py); a row's
figure is the median of processor time of work less baseline, with the
peak resident memory of the work process.  Run by hand:

    /usr/bin/python3 bench/robust_side_by_side.py [--kelb build/host/kelb] [--rounds 3]
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import measure  # noqa: E402

HEX_SETUP = """import numpy as np
k = np.arange(1, 1000001)
x = ((k * 7919) % 1000003) / 1000003
y = ((k * 104729) % 999983) / 999983
"""

HEX_WORK = """f = np.float32
xs, ys = x.astype(f), y.astype(f)
xmin, xmax, ymin, ymax = xs.min(), xs.max(), ys.min(), ys.max()
jinc = 31
c1 = f(f(30) / (xmax - xmin))
c2 = f(f(30) / (f(1.7320508) * (ymax - ymin)))
sx = c1 * (xs - xmin)
sy = c2 * (ys - ymin)
j1 = (sx + f(0.5)).astype(np.int32)
i1 = (sy + f(0.5)).astype(np.int32)
d1 = (sx - j1) ** 2 + f(3) * (sy - i1) ** 2
j2 = sx.astype(np.int32)
i2 = sy.astype(np.int32)
d2 = (sx - j2 - f(0.5)) ** 2 + f(3) * (sy - i2 - f(0.5)) ** 2
first = i1 * 2 * jinc + j1 + 1
shifted = i2 * 2 * jinc + j2 + jinc + 1
cell = np.where(d1 < f(0.25), first, np.where(d1 > f(1 / 3), shifted, np.where(d2 < d1, shifted, first)))
cells, counts = np.unique(cell, return_counts=True)
print(repr(float((cells.astype(float) * counts).sum())))
"""


DATA = os.path.join(tempfile.gettempdir(), "robust_side_by_side_%d.txt" % os.getpid())


def normal_data(n, p, shifted):
    """Normal data from numpy's generator (seed 1), a tenth of the rows
    shifted by 6 when asked, written once as text for both sides to read."""
    import numpy as np
    path = DATA.replace(".txt", "_%d_%d_%d.txt" % (n, p, shifted))
    if not os.path.exists(path):
        x = np.random.default_rng(1).normal(size=(n, p))
        x[:n // 10] += 6 * shifted
        np.savetxt(path, x.ravel(order="F"), fmt="%.17g")
    return path


def mcd_row(n, p):
    """cov.mcd beside MinCovDet (support fraction h/n, random_state 0)."""
    h = (n + p + 1) // 2
    path = normal_data(n, p, 1)
    s_set = 'x <- matrix(scan("%s"), %d, %d)\n' % (path, n, p)
    s_work = (s_set + "f <- cov.mcd(x)\n"
              "cat(format(f$crit, digits = 15), format(f$raw.center, digits = 15), \"\\n\")\n")
    p_set = ("import numpy as np\nfrom sklearn.covariance import MinCovDet\n"
             "x = np.loadtxt(%r).reshape((%d, %d), order='F')\n" % (path, n, p))
    p_work = (p_set + "m = MinCovDet(support_fraction=%r, random_state=0).fit(x)\n"
              "s = m.raw_support_\n"
              "print(repr(np.linalg.det(np.cov(x[s].T))), ' '.join(repr(v) for v in x[s].mean(0)))\n"
              % ((h + 0.5) / n))

    def check(out_e, out_p):
        # Above 5000 rows the final stage refines one start only, where
        # scikit-learn refines several: its determinant may be a little less.
        e, q = [float(v) for v in out_e.split()], [float(v) for v in out_p.split()]
        ok = e[0] <= q[0] * 1.02 and max(abs(a - b) for a, b in zip(e[1:], q[1:])) < 0.05
        return ok, "det %.6g vs %.6g (%+.2g)" % (e[0], q[0], e[0] / q[0] - 1)

    return "cov.mcd, %d x %d" % (n, p), s_set, s_work, p_set, p_work, check


def rows():
    cor_s = "x <- matrix(sin(1:5e6 * 1.7), 100000, 50)\nx[seq(7, 5e6, by = 97)] <- NA\n"
    cor_p = ("import numpy as np\n"
             "x = np.sin(np.arange(1, 5000001) * 1.7).reshape((100000, 50), order='F')\n"
             "x.ravel(order='F')[6::97] = np.nan\n"
             "m = np.ma.masked_invalid(x)\n")
    hex_s = "k <- as.double(1:1000000)\nx <- ((k * 7919) %% 1000003)/1000003\ny <- ((k * 104729) %% 999983)/999983\n"
    lts = normal_data(10000, 5, 0)
    lts_s = ('x <- matrix(scan("%s"), 10000, 5)\n'
             "y <- as.double(x %%*%% c(1, -2, 0.5, 3, -1)) + 0.01 * sin(1:10000 * 0.3)\n" % lts)
    lts_p = ("import numpy as np\n"
             "x = np.loadtxt(%r).reshape((10000, 5), order='F')\n"
             "y = x @ np.array([1, -2, 0.5, 3, -1]) + 0.01 * np.sin(np.arange(1, 10001) * 0.3)\n" % lts)

    def close(tol, what):
        def check(out_e, out_p):
            e, q = [float(v) for v in out_e.split()], [float(v) for v in out_p.split()]
            return max(abs(a - b) for a, b in zip(e, q)) <= tol * max(1.0, max(abs(v) for v in q)), \
                "%s %.10g vs %.10g" % (what, e[0], q[0])
        return check

    return [
        ("cor available, 10^5 x 50 with NA", cor_s,
         cor_s + 'cat(format(sum(abs(cor(x, na.method = "available"))), digits = 15), "\\n")\n', cor_p,
         cor_p + "d = (m - m.mean(axis=0)).filled(0.0)\n"
         "present = (~np.ma.getmaskarray(m)).astype(float)\n"
         "v = (d.T @ d) / (present.T @ present - 1)\n"
         "s = np.sqrt(np.diag(v))\n"
         "print(repr(float(np.abs(v / np.outer(s, s)).sum())))\n", close(1e-10, "sum")),
        ("hexbin, 10^6 points, 30 bins", hex_s,
         hex_s + 'h <- hexbin(x, y)\ncat(format(sum(as.double(h$cell) * h$count), digits = 15), "\\n")\n',
         HEX_SETUP, HEX_SETUP + HEX_WORK, close(0, "sum")),
        mcd_row(10000, 5),
        mcd_row(100000, 10),
        ("ltsreg, 10^4 x 5, default population", lts_s,
         lts_s + 'set.seed(1)\nf <- ltsreg(x, y, intercept = F)\ncat(format(coef(f), digits = 15), "\\n")\n',
         lts_p, lts_p + "print(' '.join(repr(v) for v in np.linalg.lstsq(x, y, rcond=None)[0]))\n",
         close(0.05, "first slope")),
    ]


def main():
    print("work                                   engine s  peer s  ratio  eng MB  peer MB  result")
    failed = False
    for label, s_set, s_work, p_set, p_work, check in rows():
        e, p, out_e, out_p, mem_e, mem_p = measure(label, s_set, s_work, p_set, p_work)
        ok, what = check(out_e, out_p)
        print(f"{label:38s} {e:8.2f} {p:7.2f} {e / p:5.1f}x {mem_e / 1024:7.1f} {mem_p / 1024:8.1f}  {what}"
              + ("" if ok else "  DIFFERS"), flush=True)
        failed = failed or not ok
    for name in os.listdir(tempfile.gettempdir()):
        if name.startswith(os.path.basename(DATA)[:-4]):
            os.remove(os.path.join(tempfile.gettempdir(), name))
    if failed:
        print("robust_side_by_side: a result differs from its peer's", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
