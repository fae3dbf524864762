#!/usr/bin/env python3
"""Golden calendar facts for the seasonal adjustment, from Python's datetime
and calendar modules and the anonymous Gregorian Easter algorithm (Meeus):
for every year 1583..4999 the weekday (1 Monday .. 7 Sunday) of 1 January
and 1 March, whether it is a leap year, and Easter Sunday; and the weekday
counts of a run of months from calendar.monthcalendar.
Run: python3 make_sabl_calendar.py > sabl_calendar.txt
"""
import calendar
import datetime


def easter(y):
    a, b, c = y % 19, y // 100, y % 100
    d, e = b // 4, b % 4
    f = (b + 8) // 25
    g = (b - f + 1) // 3
    h = (19 * a + b - d - g + 15) % 30
    i, k = c // 4, c % 4
    L = (32 + 2 * e + 2 * i - h - k) % 7
    m = (a + 11 * h + 22 * L) // 451
    month = (h + L - 7 * m + 114) // 31
    day = (h + L - 7 * m + 114) % 31 + 1
    return month, day


for y in range(1583, 5000):
    jan = datetime.date(y, 1, 1).isoweekday()
    mar = datetime.date(y, 3, 1).isoweekday()
    month, day = easter(y)
    print('year', y, jan, mar, int(calendar.isleap(y)), month, day)
# Weekday counts (Monday .. Sunday) of every month from January 1999 to
# December 2001.
for y in range(1999, 2002):
    for m in range(1, 13):
        counts = [sum(1 for week in calendar.monthcalendar(y, m) if week[d]) for d in range(7)]
        print('month', y, m, calendar.monthrange(y, m)[1], *counts)
