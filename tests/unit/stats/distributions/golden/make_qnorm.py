#!/usr/bin/python3
"""Writes qnorm.txt: the standard normal quantile at probabilities over the
whole range, the far tails and the neighbourhood of one half included,
computed with mpmath as sqrt(2) erfinv(2p - 1) at 700 digits (enough for
2p - 1 to keep the smallest subnormal apart from -1).  One line per case:
p as the double it is, then the quantile to 20 significant digits.

  /usr/bin/python3 make_qnorm.py > qnorm.txt
"""
import mpmath as mp

ps = [5e-324, 1e-320, 2.5e-310, 2.2250738585072014e-308, 5e-300, 1e-200, 1e-100, 1e-50, 1e-20, 1e-15, 1e-10, 3e-8, 1e-5, 1e-3, 0.01, 0.025, 0.1,
      # where the quantile changes from one rational function to the next
      1.3887943864964021e-11, 1.3887943864964e-11, 0.075, 0.0749999999, 0.925,
      0.2, 0.25, 0.2500001, 0.3, 0.4, 0.45, 0.49, 0.499999, 0.4999999999, 0.5 - 2 ** -30,
      0.5 - 2 ** -52, 0.5, 0.5 + 2 ** -30, 0.5000005, 0.51, 0.6, 0.7, 0.75, 0.8, 0.9, 0.975,
      0.999, 1 - 1e-5, 1 - 1e-10, 1 - 2 ** -50, 1 - 2 ** -53]
# the central range, where the quantile is one rational function: a grid
# over it and the point of its largest rounding error found
ps += [0.075 + 0.85 * k / 40 for k in range(1, 40)] + [0.26973784979572]
print("# p quantile (mpmath, sqrt(2) erfinv(2p - 1) at 700 digits)")
for p in ps:
    with mp.workdps(700):
        x = mp.sqrt(2) * mp.erfinv(2 * mp.mpf(p) - 1)
    print(repr(p), mp.nstr(x, 20))
