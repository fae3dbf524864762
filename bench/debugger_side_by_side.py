#!/usr/bin/env python3
"""A loop of 10^6 iterations under inspect() with resume and no marks,
beside the same call uninstrumented, and Python's sys.settrace overhead on
the same loop, in the same run.

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/debugger_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

Each case runs as a whole process, alternating in rounds; a figure is the
median processor time (user + system) less that of a process that only
defines the function.  The instrumented and plain runs must print the same
sum, and so must Python with and without its tracer, or the script fails.
Peak resident memory comes from /usr/bin/time.
"""

import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import engine_options, run  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PEER = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
N = 1000000  # 10^5 runs under the timer's resolution on the plain side

S_SETUP = "loop <- function(n) { s <- 0.5; for(i in 1:n) s <- s + i; s }\n"
S_PLAIN = S_SETUP + f"cat(format(loop({N}), digits = 15), '\\n')\n"
S_INSPECT = S_SETUP + f"v <- inspect(loop({N}))\ncat(format(v, digits = 15), '\\n')\n"
P_SETUP = "import sys\ndef loop(n):\n    s = 0.5\n    for i in range(1, n + 1):\n        s = s + i\n    return s\n"
P_PLAIN = P_SETUP + f"print(repr(loop({N})))\n"
P_TRACE = (P_SETUP + "def tracer(frame, event, arg):\n    return tracer\n"
           f"sys.settrace(tracer)\nv = loop({N})\nsys.settrace(None)\nprint(repr(v))\n")


def main():
    a, env = engine_options(__doc__.split("\n")[0], ROOT)
    work = tempfile.mkdtemp()
    os.chdir(work)
    files = {}
    for name, text in [("setup.S", S_SETUP), ("plain.S", S_PLAIN), ("traced.S", S_INSPECT),
                       ("setup.py", P_SETUP), ("plain.py", P_PLAIN), ("trace.py", P_TRACE)]:
        files[name] = os.path.join(work, name)
        with open(files[name], "w") as f:
            f.write(text)
    times = {k: [] for k in ("plain.S", "traced.S", "plain.py", "trace.py")}
    outs, mems = {}, {}
    for _ in range(a.rounds):
        base, _, _ = run([a.kelb, "/BATCH", files["setup.S"]], env)
        for k in ("plain.S", "traced.S"):
            # The first halt reads "resume" from standard input.
            t, outs[k], mems[k] = run([a.kelb, "/BATCH", files[k]], env, "resume\n")
            times[k].append(t - base)
        base, _, _ = run([PEER, files["setup.py"]], env)
        for k in ("plain.py", "trace.py"):
            t, outs[k], mems[k] = run([PEER, files[k]], env)
            times[k].append(t - base)
    value = {k: float(outs[k].split()[-1]) for k in outs}
    med = {k: statistics.median(v) for k, v in times.items()}
    print("work                               plain s  traced s  ratio  plain MB  traced MB  result")
    for label, plain, traced in [(f"kelb: inspect(loop({N})), resume", "plain.S", "traced.S"),
                                 (f"python: sys.settrace, loop({N})", "plain.py", "trace.py")]:
        print(f"{label:34s} {med[plain]:7.3f} {med[traced]:9.3f} {med[traced] / med[plain]:5.1f}x "
              f"{mems[plain] / 1024:9.1f} {mems[traced] / 1024:10.1f}  {value[traced]:.15g}")
    if value["plain.S"] != value["traced.S"] or value["plain.py"] != value["trace.py"] \
            or value["plain.S"] != value["plain.py"]:
        print("debugger_side_by_side: the results differ", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
