#!/usr/bin/env python3
"""Side-by-side timings of integrate beside scipy.integrate.quad, by the
method of side_by_side.py (whole processes, set-up subtracted, medians of
alternating rounds, peak memory, every row's result checked against the
peer's).  The engine integrates with the 15-point Gauss-Kronrod rule, quad
with the 21-point one, so the integrals are compared to 1e-9 relative
rather than to the last digits.  Run by hand, with the options of
side_by_side.py:

    /usr/bin/python3 bench/integrate_side_by_side.py --rounds 5 --cpu

  normal    integrate(dnorm, -1.96, 1.96) 1000 times: one round of the
            rule meets the tolerance, so the row shows the cost of a call.
  peak      a narrow peak on (0, 1) to 1e-10, 200 times: a few dozen
            bisections a call, so the row shows the cost of a round.
"""
import math

import side_by_side

S_SET = ""
P_SET = "import math\nfrom scipy.integrate import quad"
PEAK_S = "function(x) 1/((x - 0.3)^2 + 0.001)"
PEAK_P = "lambda x: 1 / ((x - 0.3) ** 2 + 0.001)"


def rows(large):
    table = [
        ("normal", "integrate(dnorm, -1.96, 1.96), 1000 calls", S_SET,
         "f <- function() { r <- double(1000)\n"
         "  for(i in 1:1000) r[i] <- integrate(dnorm, -1.96, 1.96)$integral\n  r }\nreport(f())",
         P_SET, "def dnorm(x):\n    return math.exp(-0.5 * x * x) / math.sqrt(2 * math.pi)\n"
         "def f():\n    return [quad(dnorm, -1.96, 1.96)[0] for i in range(1000)]\nreport(f())"),
        ("peak", "integrate a peak to 1e-10, 200 calls", S_SET,
         "g <- %s\nf <- function() { r <- double(200)\n"
         "  for(i in 1:200) r[i] <- integrate(g, 0, 1, rel.tol = 1e-10)$integral\n  r }\nreport(f())"
         % PEAK_S,
         P_SET, "g = %s\ndef f():\n"
         "    return [quad(g, 0, 1, epsabs=1e-10, epsrel=1e-10)[0] for i in range(200)]\nreport(f())"
         % PEAK_P),
    ]
    return [(key, label, side_by_side.S_REPORT + "\n" + s_set, s_work,
             side_by_side.PY_REPORT + "\n" + p_set, p_work)
            for key, label, s_set, s_work, p_set, p_work in table]


def same_integral(a, b):
    """Equal lengths and sums within 1e-9 relative (the two rules differ);
    NA or a text that is no number never agrees."""
    x, y = a.split(), b.split()
    try:
        return len(x) == len(y) == 2 and x[0] == y[0] and math.isclose(float(x[1]), float(y[1]), rel_tol=1e-9)
    except ValueError:
        return False


if __name__ == "__main__":
    side_by_side.rows = rows
    side_by_side.same_result = same_integral
    side_by_side.main()
