#!/usr/bin/python3
"""Prints the chi-square critical values (upper 0.001 points) that
sample_large.S holds its counts to: 100 equal slices of the range and the
64 values of the low six bits.

  /usr/bin/python3 sample_large_reference.py
"""
from scipy import stats

for df in (99, 63):
    print(df, round(stats.chi2.ppf(0.999, df), 2))
