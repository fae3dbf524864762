#!/usr/bin/env python3
"""Golden calendar values: day numbers from 1960-01-01, weekdays and days of
the year for dates drawn across 1753-2400 (python's proleptic Gregorian
datetime.date) and across -500-1751 (the Julian-calendar day-number
formula), and Easter Sunday for 1753-2400 (dateutil.easter, western) and in the
Julian calendar before (dateutil.easter, Julian).
Run: /usr/bin/python3 make_calendar.py > calendar.txt
Lines: D year month day daynumber weekday(0=Sunday) yday | E year month day
"""
import datetime
import random

from dateutil import easter

rng = random.Random(1752)
EPOCH = datetime.date(1960, 1, 1).toordinal()
JDN_1960 = 2436935  # julian day number of 1960-01-01 (Gregorian)


def julian_jdn(y, m, d):
    a = (14 - m) // 12
    yy = y + 4800 - a
    mm = m + 12 * a - 3
    return d + (153 * mm + 2) // 5 + 365 * yy + yy // 4 - 32083


def julian_month_days(y, m):
    if m == 2:
        return 29 if y % 4 == 0 else 28
    return [31, 0, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1]


for _ in range(400):
    day = datetime.date(1753, 1, 1) + datetime.timedelta(days=rng.randrange(0, 648 * 366))
    if day.year > 2400:
        continue
    n = day.toordinal() - EPOCH
    print("D", day.year, day.month, day.day, n, (day.weekday() + 1) % 7, day.timetuple().tm_yday)
for y, m, d in [(2000, 2, 29), (2400, 2, 29), (1960, 1, 1), (1959, 12, 31), (1753, 1, 1),
                (2100, 2, 28), (2100, 3, 1), (1900, 3, 1)]:
    day = datetime.date(y, m, d)
    print("D", y, m, d, day.toordinal() - EPOCH, (day.weekday() + 1) % 7, day.timetuple().tm_yday)
for _ in range(200):
    y = rng.randrange(-500, 1752)
    m = rng.randrange(1, 13)
    d = rng.randrange(1, julian_month_days(y, m) + 1)
    jdn = julian_jdn(y, m, d)
    print("D", y, m, d, jdn - JDN_1960, (jdn + 1) % 7, jdn - julian_jdn(y, 1, 1) + 1)
for y, m, d in [(1600, 2, 29), (1700, 2, 29), (1500, 2, 29), (1752, 1, 1), (1752, 9, 2), (0, 1, 1), (-1, 12, 31), (-4, 2, 29)]:
    jdn = julian_jdn(y, m, d)
    print("D", y, m, d, jdn - JDN_1960, (jdn + 1) % 7, jdn - julian_jdn(y, 1, 1) + 1)
for y in list(range(1753, 1800)) + [rng.randrange(1800, 2401) for _ in range(60)] + [1818, 2285, 2000, 2008]:
    e = easter.easter(y, easter.EASTER_WESTERN)
    print("E", y, e.month, e.day)
# Up to 1752 the calendar is the Julian one, and so is its Easter (the
# dates come back in the Julian calendar).
for y in list(range(1700, 1753)) + [rng.randrange(300, 1700) for _ in range(30)]:
    e = easter.easter(y, easter.EASTER_JULIAN)
    print("E", y, e.month, e.day)
