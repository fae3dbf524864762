#!/usr/bin/env python3
"""Every row of the speed table beside its peer, in one run.

Run by hand (it is not a test: timings are never checked by ctest):

    /usr/bin/python3 bench/speed_rows.py --cpu          # processor time, 3 rounds
    /usr/bin/python3 bench/speed_rows.py --rounds 5 --only glm,solve

The rows are those of the other side-by-side scripts, imported from them
(side_by_side.py, matrix_side_by_side.py, integrate_side_by_side.py,
models_side_by_side.py, cluster_side_by_side.py, ar_side_by_side.py,
censored_side_by_side.py, loess_side_by_side.py), each with the check of
its own script.  Every row is one S task (`kelb /BATCH`) and one Python
program, each timed as a whole process with its baseline (the same set-up
without the measured work) in alternating rounds; a row's figure is the
median of the rounds' work less baseline.  Peak resident sizes are those of
the work processes, from GNU time.  The script prints one table and exits
non-zero when any row's result differs from its peer's or a row could not
be run (its failure is shown in the table and the other rows go on).
"""

import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import ar_side_by_side as ar  # noqa: E402
import censored_side_by_side as censored  # noqa: E402
import cluster_side_by_side as cluster  # noqa: E402
import integrate_side_by_side as integrate  # noqa: E402
import loess_side_by_side as loess  # noqa: E402
import matrix_side_by_side as matrix  # noqa: E402
import models_side_by_side as models  # noqa: E402
import side_by_side  # noqa: E402

PEER = side_by_side.PEER

# The keys of side_by_side.py's rows that the table holds, in its order.
LOOP_ROWS = ["scalar", "default", "cstore4", "wtable", "rtable", "commit", "commit2", "named", "unnamed",
             "defadd", "lapp5", "lapp6", "dots5", "order"]


def rows():
    """Each row: key, label, S baseline, S work, Python baseline, Python
    work (whole programs), and the check of the two outputs."""
    r = []

    def joined(table, keys, same):
        by_key = {row[0]: row for row in table}
        for key in keys:
            _, label, s_set, s_work, p_set, p_work = by_key[key]
            r.append((key, label, s_set + "\n", s_set + "\n" + s_work + "\n", p_set + "\n",
                      p_set + "\n" + p_work + "\n", same))

    # An empty task beside an empty program: no time of its own, its peak
    # resident size is the session's at rest.
    r.append(("empty", "empty session (peak memory)", "\n", "\n", "\n", "pass\n", lambda e, p: True))
    joined(side_by_side.rows(False), LOOP_ROWS, side_by_side.same_result)
    joined(matrix.rows(False), ["solve", "chol", "qr", "eigen-sym", "eigen-gen"], side_by_side.same_result)
    joined(integrate.rows(False), ["normal"], integrate.same_integral)
    label, n, s_work, p_work = models.ROWS[2]
    r.append(("glm", label, models.s_setup(n), models.s_setup(n) + s_work, models.p_setup(n),
              models.p_setup(n) + p_work, models.same_coefficients))
    r.append(("dist", "dist, 3000 x 10 points (scipy pdist)", cluster.DIST_S_SETUP, cluster.DIST_S_WORK,
              cluster.DIST_P_SETUP, cluster.DIST_P_WORK, lambda e, p: cluster.same_sum(e, p, 1e-6)))
    r.append(("ar", "ar(x, order.max = 20), 10^6 (yule_walker)", ar.S_SETUP, ar.S_WORK, ar.P_SETUP,
              ar.P_WORK, ar.same_partials))
    r.append(("censorReg", "censorReg weibull, 10^5 x 3 (scipy BFGS)", censored.REG_SETUP_S,
              censored.REG_WORK_S, censored.REG_SETUP_P, censored.REG_WORK_P, censored.same_regression))
    for key, (label, n, s_set, s_run, p_set, p_run, tol) in zip(["loess4", "loess4i", "loess5i"], loess.ROWS):
        r.append((key, label + " (lowess)", s_set, s_run, p_set, p_run,
                  lambda e, p, tol=tol, n=n: loess.same_fit(e, p, tol, n)))
    return r


# The data files some rows read, made once before the rounds.
DATA = {"ar": ar.make_data, "censorReg": censored.make_data}


def agrees(same, out_e, out_p):
    try:
        return bool(same(out_e, out_p))
    except (ValueError, IndexError):  # NA or a message where a number belongs
        return False


def table(table_rows, a, work, engine, peer, data=None):
    """Runs the rows (key, label, S baseline, S work, Python baseline,
    Python work, check) that the command line's --only keeps, by a.rounds,
    printing one line each; the keys of the rows that failed or differ.
    data[key], when there, makes the files a row reads first."""
    only = set(x for x in a.only.split(",") if x)

    def measure(key, s_base, s_work, p_base, p_work, same):
        """Engine and peer milliseconds, their peak MB, whether every
        round's outputs agree, and what to show of them."""
        if data and key in data:
            data[key]()
        files = {}
        for name, text in (("s_work.S", s_work), ("p_work.py", p_work), ("s_base.S", s_base),
                           ("p_base.py", p_base)):
            files[name] = os.path.join(work, key + "_" + name)
            with open(files[name], "w") as fh:
                fh.write(text)
        e, p, me, mp, eo, po = side_by_side.alternate(files, a.rounds, engine, peer)
        # Every round's output is checked: a result that changes between
        # rounds is as wrong as one that differs from the peer's.
        ok = all(agrees(same, x, y) for x in eo for y in po)
        shown = "ok" if ok else "DIFFERS: %r against %r" % (eo[-1][-200:], po[-1][-200:])
        return e, p, me, mp, ok, shown

    print("%-46s %10s %10s %7s %8s %8s  %s" % ("work", "engine ms", "peer ms", "ratio", "eng MB", "peer MB",
                                               "result"))
    failed = []
    for key, label, s_base, s_work, p_base, p_work, same in table_rows:
        if only and key not in only:
            continue
        try:
            e, p, me, mp, ok, shown = measure(key, s_base, s_work, p_base, p_work, same)
        except side_by_side.ProcessFailed as failure:
            failed.append(key)
            print("%-46s  FAILED: %s" % (label[:46], str(failure).replace("\n", "\n    ")), flush=True)
            continue
        if not ok:
            failed.append(key)
        ratio = ("%6.1fx" % (e / p)) if p > 0.01 else "   n/a"
        print("%-46s %10.1f %10.2f %7s %8.1f %8.1f  %s" % (label[:46], e, p, ratio, me, mp, shown),
              flush=True)
    return failed


def run(description, table_rows, data=None, one_thread=True):
    """The whole script over the rows: the command line, the runs, the
    table, and a failing exit when a row failed or differs."""
    a, kelb, home = side_by_side.command_line(description, 3)
    work = tempfile.mkdtemp(prefix="kelb-rows-")
    engine, peer = side_by_side.sides(kelb, home, work, a.cpu, one_thread)
    print("engine %s, peer %s, %d rounds, medians of %s, start-up and set-up subtracted"
          % (kelb, PEER, a.rounds, "processor time" if a.cpu else "wall time"))
    try:
        failed = table(table_rows, a, work, engine, peer, data)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failed:
        sys.exit("results differ from the peer's or could not be made: " + ", ".join(failed))


if __name__ == "__main__":
    run(__doc__.split("\n")[0], rows(), DATA)
