#!/usr/bin/python3
"""Golden table of relative time steps on local clock readings.

Each line: start (year month day hour minute second), the relative time
(underscores for blanks), then the result.  The results come from python's
dateutil.relativedelta (months, quarters, years with the day cut to the
month's length; days, weeks, hours, minutes, seconds; the n-th given weekday
after the day) and numpy.busday_offset (weekdays and business days, with
holidays, a weekend start counted from the Friday before).  Dates from 1800
on, where the calendar is the proleptic Gregorian one of both libraries.

    /usr/bin/python3 make_relative.py > relative.txt
"""
import datetime
import random

import numpy as np
from dateutil.relativedelta import relativedelta, MO, TU, WE, TH, FR, SA, SU

rng = random.Random(1987)
WEEKDAYS = {"sun": SU, "mon": MO, "tue": TU, "wed": WE, "thu": TH, "fri": FR, "sat": SA}
HOLIDAYS = ["1999-07-05", "1999-12-24", "1999-12-27", "2000-01-03", "2024-02-29"]


def rel(start, unit, n, sign):
    if unit in ("mth", "qtr", "yr"):
        months = n * {"mth": 1, "qtr": 3, "yr": 12}[unit]
        return start + relativedelta(months=sign * months)
    if unit in ("day", "wk", "hr", "min", "sec"):
        k = {"day": "days", "wk": "weeks", "hr": "hours", "min": "minutes", "sec": "seconds"}[unit]
        return start + relativedelta(**{k: sign * n})
    if unit in WEEKDAYS:
        wd = WEEKDAYS[unit]
        return start + relativedelta(days=sign, weekday=wd(sign * n))
    holidays = HOLIDAYS if unit == "biz" else []
    day = np.datetime64(start.date())
    moved = np.busday_offset(day, sign * n, roll="backward" if sign > 0 else "forward", holidays=holidays)
    if not np.is_busday(day, holidays=holidays):
        # Off a business day the first step lands on the nearest one in the direction.
        moved = np.busday_offset(day, sign * (n - 1), roll="forward" if sign > 0 else "backward",
                                 holidays=holidays)
    d = moved.astype(datetime.date)
    return datetime.datetime(d.year, d.month, d.day, start.hour, start.minute, start.second)


units = ["mth", "qtr", "yr", "day", "wk", "hr", "min", "sec", "wkd", "biz"] + list(WEEKDAYS)
starts = [datetime.datetime(1999, 1, 31, 10), datetime.datetime(2000, 2, 29, 8), datetime.datetime(1999, 7, 3, 9),
          datetime.datetime(1999, 12, 31, 23, 59, 59), datetime.datetime(2024, 2, 28, 12)]
for _ in range(120):
    starts.append(datetime.datetime(rng.randrange(1800, 2400), rng.randrange(1, 13), rng.randrange(1, 29),
                                    rng.randrange(24), rng.randrange(60), rng.randrange(60)))
for start in starts:
    for unit in rng.sample(units, 6):
        n = rng.choice([1, 1, 2, 3, 13, 40])
        sign = rng.choice([1, -1])
        got = rel(start, unit, n, sign)
        text = "%s%d%s" % ("+" if sign > 0 else "-", n, unit)
        print(start.year, start.month, start.day, start.hour, start.minute, start.second, text,
              got.year, got.month, got.day, got.hour, got.minute, got.second)
# Two items in order, through both libraries.
for start in starts[:20]:
    got = rel(rel(start, "mth", 1, 1), "day", 1, -1)
    print(start.year, start.month, start.day, start.hour, start.minute, start.second, "+1mth_-1day",
          got.year, got.month, got.day, got.hour, got.minute, got.second)
