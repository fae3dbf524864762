# Reference person-years tables by a day-by-day walk in numpy: each
# subject's follow-up (whole days) is visited one day at a time, the day
# going to the cell of the subject's age group (which advances with it)
# and sex, and the day's hazard read from a synthetic rate table by age
# (starting points), calendar date (starting points) and sex.  Expected
# events are the summed daily hazards; expected person-years the daily
# survival-weighted time exp(-H) (1 - exp(-rate)) / rate, H the hazard
# since entry (time off the table included).  Run:
# /usr/bin/python3 golden_pyears.py > golden_pyears.txt; S assignments.
import numpy as np

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%.15g" % x for x in np.ravel(v, order="F"))))

rng = np.random.default_rng(107)
n = 25
age = rng.integers(20 * 365, 70 * 365, size=n).astype(float)     # days
entry = rng.integers(0, 4 * 365, size=n).astype(float)           # days since the table's origin
futime = rng.integers(30, 8 * 365, size=n).astype(float)
status = (rng.uniform(size=n) < 0.4).astype(float)
sex = rng.integers(1, 3, size=n)
age[0] = 20 * 365            # starts before the first age group: time off the table
futime[1] = 0                # no follow-up: adds nothing

# the output table: age groups 30-40-50-60-70-80 years, by sex
obreaks = np.array([30, 40, 50, 60, 70, 80]) * 365.0
# the rate table: age from 0, 40, 60 years; date from 0, 2, 5 years; sex
rage = np.array([0, 40, 60]) * 365.0
ryear = np.array([0, 2, 5]) * 365.0
rates = np.zeros((3, 3, 2))
for i in range(3):
    for j in range(3):
        for k in range(2):
            rates[i, j, k] = 1e-5 * (1 + 3 * i) * (1 + 0.2 * j) * (1.5 if k == 0 else 1)

py = np.zeros((5, 2)); cnt = np.zeros((5, 2)); ev = np.zeros((5, 2))
expe = np.zeros((5, 2)); expy = np.zeros((5, 2))
off = 0.0
for s in range(n):
    H = 0.0
    cells = set()
    last = None
    for day in range(int(futime[s])):
        a = age[s] + day
        g = np.searchsorted(obreaks, a, side="right") - 1
        lam = rates[np.searchsorted(rage, a, side="right") - 1,
                    np.searchsorted(ryear, entry[s] + day, side="right") - 1, sex[s] - 1]
        if g < 0 or g >= 5:
            # off the table: no cell, but the subject's hazard runs on
            off += 1
            last = None
            H += lam
            continue
        c = (g, sex[s] - 1)
        py[c] += 1
        if c != last:
            cnt[c] += 1
        last = c
        expe[c] += lam
        expy[c] += np.exp(-H) * (1 - np.exp(-lam)) / lam
        H += lam
    if last is not None:
        ev[last] += status[s]
show("py.age", age)
show("py.entry", entry)
show("py.futime", futime)
show("py.status", status)
show("py.sex", sex)
show("py.rates", rates)
show("py.pyears", py / 365.25)
show("py.n", cnt)
show("py.event", ev)
show("py.expected", expe)
show("py.expected.pyears", expy / 365.25)
show("py.offtable", off / 365.25)
