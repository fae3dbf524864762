#!/usr/bin/env python3
"""Golden zone conversions from python's zoneinfo, in the years where the
engine's frozen daylight rules and the zone database agree: every
transition instant and one second on either side, plus random instants.
Aust/nsw leaves out 2000 (the database has the Olympic early start).
Run: /usr/bin/python3 make_zones.py > zones.txt
Lines: engine-zone gmt(y m d H M S) local(y m d H M S) daylight ambiguous-local
"""
import datetime
import random
from zoneinfo import ZoneInfo

UTC = datetime.timezone.utc
rng = random.Random(84)

CHECKS = [
    ("us/eastern", "America/New_York", range(1987, 2007)),
    ("us/central", "America/Chicago", range(1987, 2007)),
    ("us/pacific", "America/Los_Angeles", range(1987, 2007)),
    ("europe/central", "Europe/Berlin", range(1996, 2031)),
    ("britain", "Europe/London", range(1996, 2031)),
    ("newzealand", "Pacific/Auckland", range(1990, 2007)),
    ("aust/nsw", "Australia/Sydney", [y for y in range(1997, 2006) if y != 2000]),
]
FIXED = [("st/eastern", "Etc/GMT+5"), ("st/japan", "Etc/GMT-9"), ("st/moscow", "Etc/GMT-3"),
         ("st/samoa", "Etc/GMT+11"), ("utc", "Etc/UTC"), ("st/newzealand", "Etc/GMT-12")]


def offset(tz, ts):
    return datetime.datetime.fromtimestamp(ts, tz).utcoffset()


def emit(name, tz, ts):
    g = datetime.datetime.fromtimestamp(ts, UTC)
    loc = datetime.datetime.fromtimestamp(ts, tz)
    naive = loc.replace(tzinfo=None)
    ambiguous = naive.replace(tzinfo=tz, fold=0).utcoffset() != naive.replace(tzinfo=tz, fold=1).utcoffset()
    print(name, g.year, g.month, g.day, g.hour, g.minute, g.second,
          loc.year, loc.month, loc.day, loc.hour, loc.minute, loc.second,
          int(bool(loc.dst())), int(ambiguous))


def transitions(tz, year):
    # The instants in the year (GMT) where the offset changes, to the second.
    t = int(datetime.datetime(year, 1, 1, tzinfo=UTC).timestamp())
    end = int(datetime.datetime(year + 1, 1, 1, tzinfo=UTC).timestamp())
    out = []
    while t < end:
        if offset(tz, t) != offset(tz, t + 3600):
            lo, hi = t, t + 3600
            while hi - lo > 1:
                mid = (lo + hi) // 2
                if offset(tz, mid) == offset(tz, t):
                    lo = mid
                else:
                    hi = mid
            out.append(hi)
        t += 3600
    return out


for name, zone, years in CHECKS:
    tz = ZoneInfo(zone)
    for y in years:
        for ts in transitions(tz, y):
            for d in (-1, 0, 1):
                emit(name, tz, ts + d)
        base = int(datetime.datetime(y, 1, 1, tzinfo=UTC).timestamp())
        for _ in range(4):
            emit(name, tz, base + rng.randrange(0, 365 * 86400))
for name, zone in FIXED:
    tz = ZoneInfo(zone)
    for _ in range(6):
        emit(name, tz, rng.randrange(-300000000, 1800000000))
