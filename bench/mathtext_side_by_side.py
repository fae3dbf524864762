#!/usr/bin/env python3
"""Mathematical annotation beside groff: 10^3 copies of one 50-term
expression (a sum of fractions whose numerators carry a sub- and a
superscript and whose denominators are radicals) typeset and written to a
PDF file by the engine's mathtext(), and the same 10^3 equations typeset by
groff's eqn and troff -Tps from one input (grops writing the PostScript), in
the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/mathtext_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

Times are median processor seconds of the work less its set-up alone on
each side (the engine's session with the device opened and closed, groff
on an input without equations); peak memory from /usr/bin/time.  Both
sides must have set the same letters: the x of every term of every copy
(5 * 10^4) is counted in the engine's PDF strings and in troff's
PostScript strings.
"""

import os
import re
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import engine_options, run  # noqa: E402

COPIES, TERMS, PER_PAGE = 1000, 50, 25


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    a, env = engine_options(__doc__.splitlines()[0], root)
    work = tempfile.mkdtemp(prefix="kelb-mathtext-")
    pdf = os.path.join(work, "m.pdf")
    s_terms = " + ".join("over(x[%d]^2, sqrt(y[%d] + 1))" % (k, k) for k in range(1, TERMS + 1))
    e_terms = " + ".join("{x sub %d sup 2} over {sqrt {y sub %d + 1}}" % (k, k) for k in range(1, TERMS + 1))
    s_setup = 'pdf.graph("%s", width = 8, height = 10.5)\ne <- expression(%s)\n' % (pdf, s_terms)
    s_work = s_setup + (
        "for(k in 1:%d) {\n"
        "\tmathtext(0.01, 1 - ((k - 1) %%%% %d + 1) / %d, e)\n"
        "\tif(k %%%% %d == 0) .Eject()\n"
        "}\n" % (COPIES, PER_PAGE, PER_PAGE + 1, PER_PAGE))
    s_setup += "dev.off()\n"
    s_work += "dev.off()\n"
    files = {}
    for name, text in [("setup.S", s_setup), ("work.S", s_work),
                       ("setup.ms", ".LP\nno equations\n"),
                       ("work.ms", ".LP\n" + "".join(".EQ\n%s\n.EN\n" % e_terms for _ in range(COPIES)))]:
        files[name] = os.path.join(work, name)
        with open(files[name], "w") as f:
            f.write(text)
    ps = os.path.join(work, "g.ps")
    groff = lambda src: ["sh", "-c", 'eqn -Tps "%s" | troff -Tps | grops > "%s"' % (src, ps)]
    engine, peer = [], []
    for _ in range(a.rounds):
        base, _, _ = run([a.kelb, "/BATCH", files["setup.S"]], env)
        t, _, mem_e = run([a.kelb, "/BATCH", files["work.S"]], env)
        engine.append(t - base)
        base, _, _ = run(groff(files["setup.ms"]), env)
        t, _, mem_p = run(groff(files["work.ms"]), env)
        peer.append(t - base)
    data = open(pdf, "rb").read().decode("latin-1")
    engine_x = len(re.findall(r"\(x\) Tj", data))
    troff_out = open(ps, "rb").read().decode("latin-1")
    troff_x = sum(s.count("x") for s in re.findall(r"\(([^()]*)\)", troff_out))
    te, tp = statistics.median(engine), statistics.median(peer)
    print("%-48s %10s %10s %7s %12s %12s" % ("work", "engine s", "groff s", "ratio", "engine MB", "groff MB"))
    print("%-48s %10.3f %10.3f %7.2f %12.1f %12.1f" % (
        "%d copies of a %d-term expression to PDF / PS" % (COPIES, TERMS), te, tp, te / tp if tp > 0 else float("inf"),
        mem_e / 1024, mem_p / 1024))
    print("letters x set: engine %d, groff %d" % (engine_x, troff_x))
    if engine_x != COPIES * TERMS or troff_x != COPIES * TERMS:
        print("FAIL: both sides must set %d x's" % (COPIES * TERMS))
        sys.exit(1)


if __name__ == "__main__":
    main()
