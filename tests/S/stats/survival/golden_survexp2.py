# Reference expected survival from a rate table of daily rates by age
# group, sex and calendar period, by a day-by-day walk: on each day of
# follow-up the subject's age gives its group a, and the group's period is
# the last one begun (yearcut[y], y >= 1) by the date the subject reached
# the group's lower bound (birth + agecut[a]), for the open last group too;
# the hazard is the sum of the day rates.  Rates are single precision.
# Run: /usr/bin/python3 golden_survexp2.py > golden_survexp2.txt.
import numpy as np

def show(name, v):
    print("%s <- c(%s)" % (name, ", ".join("%.17g" % x for x in np.ravel(v, order="F"))))

agecut = np.array([0, 3650, 7300, 10950])
yearcut = np.array([0, 1000, 3000])
A, G, P = len(agecut), 2, len(yearcut)
rng = np.random.default_rng(7)
rates = (rng.uniform(1, 9, A * G * P) * 1e-4).astype(np.float32)
entry = np.array([500, 2000, 1200, 0, 4000, 2500])
birth = np.array([-3000, -7200, -10000, -200, -20000, 2400])
sex = np.array([1, 2, 1, 2, 2, 1])
times = np.array([0, 200, 900, 2500, 4000, 6000])
fu = np.array([3000, 150, 5000, 7000, 10, 4000])

def rate(i, day):
    age = entry[i] - birth[i] + day
    a = np.searchsorted(agecut, age, side="right") - 1
    reach = birth[i] + agecut[a]
    ys = [y for y in range(1, P) if yearcut[y] <= reach]
    y = ys[-1] if ys else 0
    return float(rates[a + A * (sex[i] - 1) + A * G * y])

def hazard(i, upto):
    return sum(rate(i, d) for d in range(upto))

grid = np.array([[np.exp(-hazard(i, t)) for t in times] for i in range(len(entry))])
show("e2.agecut", agecut); show("e2.yearcut", yearcut); show("e2.rates", rates.astype(float))
show("e2.entry", entry); show("e2.birth", birth); show("e2.sex", sex); show("e2.times", times); show("e2.fu", fu)
show("e2.grid", grid.T)
show("e2.mean", grid.mean(axis=0))
show("e2.subject", [np.exp(-hazard(i, fu[i])) for i in range(len(entry))])
