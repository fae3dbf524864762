#!/usr/bin/env python3
"""Golden values of the gamma routines from scipy.special: gamma, 1/gamma
(rgamma), ln|gamma| (gammaln) with the sign of gamma (gammasgn), at points
spread over the range the routines serve, negative non-integers included.
Run: python3 make_gamma.py > gamma.txt
"""
import numpy as np
from scipy import special

rng = np.random.default_rng(171)
points = np.concatenate([
    [1, 5, 0.5, -0.5, 1e-300, 2.5, 9.99, 10.01, 30.25, 100.5, 170.5, -10.5, -11.5, -20.25, -150.75, 1e-5],
    rng.uniform(0.01, 10, 40), rng.uniform(10, 170, 40), -rng.uniform(0.01, 10, 20) - 0.001,
    -rng.uniform(10.1, 160, 20), rng.uniform(200, 1e6, 10)])
for x in points:
    x = float(x)
    g = float(special.gamma(x)) if x < 171.6 else 0.0  # 0: overflows, not compared
    print(repr(x), repr(g), repr(float(special.rgamma(x))), repr(float(special.gammaln(x))),
          repr(float(special.gammasgn(x))))
