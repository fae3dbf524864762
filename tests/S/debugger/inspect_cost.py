#!/usr/bin/env python3
"""An inspected loop resumed at its first halt, with no marks, costs a few
times the same loop run plainly: the instructions of the loop's work under
inspect (beyond a session that inspects the loop with no iterations) are
at most ten times those of the plain loop.  Counted under valgrind's
callgrind; skipped (exit 77) without valgrind.

  inspect_cost.py KELB S_HOME
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import work_counts  # noqa: E402

LOOP = "f <- function(n) { s <- 0.5; for(i in 1:n) s <- s + i; s }\n"
N = 20000


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if not work_counts.available():
        print("inspect_cost: valgrind is not installed; skipped")
        sys.exit(77)
    kelb, home = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])

    def work(call):
        # The first halt reads "resume" from standard input.
        counts = [work_counts.instructions(kelb, home, LOOP + "cat(format(%s, digits = 15), '\\n')\n" % (call % n),
                                           stdin="resume\n")
                  for n in (0, N)]
        return counts[1] - counts[0]

    plain, inspected = work("f(%d)"), work("inspect(f(%d))")
    ratio = inspected / plain
    print("%d iterations: %d instructions plain, %d inspected (x%.1f)" % (N, plain, inspected, ratio))
    if ratio > 10:
        print("inspect_cost: an inspected loop costs x%.1f the plain one" % ratio)
        sys.exit(1)


if __name__ == "__main__":
    main()
