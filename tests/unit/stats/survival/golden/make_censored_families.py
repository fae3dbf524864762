# The standard families of the censored-data library from scipy.stats:
# smallest extreme value (gumbel_l), normal and logistic, at standardised
# values inside their range bounds: F, S, f, f', log F, log S, log f; and
# their quantiles.  One line per value: family z F S f fp logF logS logf,
# then "q family p quantile".  Run:
#   /usr/bin/python3 make_censored_families.py > censored_families.txt
import numpy as np
from scipy import stats

fams = {1: (stats.gumbel_l, -19, 4.3), 3: (stats.norm, -8, 8), 5: (stats.logistic, -19, 19)}
for code, (d, lo, hi) in fams.items():
    for z in np.concatenate([np.linspace(lo, hi, 41), [0.0, -0.3, 1.7, 2.6, 3.9]]):
        f = d.pdf(z)
        if code == 1:
            fp = (1 - np.exp(z)) * f
        elif code == 3:
            fp = -z * f
        else:
            fp = (1 - 2 * d.cdf(z)) * f
        print("v %d %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g" % (code, z, d.cdf(z), d.sf(z), f, fp,
              d.logcdf(z), d.logsf(z), d.logpdf(z)))
    for p in [1e-20, 1e-10, 1e-4, 0.01, 0.1, 0.25, 0.5, 0.75, 0.9, 0.975, 0.999, 1 - 1e-10]:
        print("q %d %.17g %.17g" % (code, p, d.ppf(p)))
