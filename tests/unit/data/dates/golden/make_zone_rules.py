#!/usr/bin/env python3
"""Golden zone conversions from a small independent model of the frozen
daylight rules (the zone records and rule periods as the engine defines
them, evaluated with python's datetime), for every zone with rules, at
each rule's start and end instant of every year 1950-2040 and one second
on either side, plus random instants.  Where the model and python's
zoneinfo differ is counted on standard error (a note, not a fault: the
rules are frozen; the zone database has moved on).
Run: /usr/bin/python3 make_zone_rules.py > zone_rules.txt
Lines: zone gmt(y m d H M S) local(y m d H M S) daylight
"""
import datetime
import random
import sys
from zoneinfo import ZoneInfo

D = datetime.datetime
rng = random.Random(23)

# A day rule: ("fix", day) | ("last",) | ("after", bound) (first Sunday on or after).
def sun_after(b): return ("after", b)
LAST = ("last",)
def fix(d): return ("fix", d)


def period(y0, y1, sm, sr, st, em, er, et, dst=3600):
    return dict(y0=y0, y1=y1, on=True, dst=dst, start=(sm, sr, st), end=(em, er, et))


def none(y0, y1):
    return dict(y0=y0, y1=y1, on=False, dst=0)


H1, H2, H3 = 3600, 7200, 10800
US = [period(1987, None, 4, sun_after(1), H2, 10, LAST, H1), period(1976, 1986, 4, LAST, H2, 10, LAST, H1),
      period(1975, 1975, 2, fix(23), H2, 10, LAST, H1), period(1974, 1974, 1, fix(6), H2, 10, LAST, H1),
      period(None, 1973, 4, LAST, H2, 10, LAST, H1)]
CAN = [period(1987, None, 4, sun_after(1), H2, 10, LAST, H1), period(None, 1986, 4, LAST, H2, 10, LAST, H1)]
NFLD = [CAN[0] | dict(y0=1989), CAN[0] | dict(y0=1988, y1=1988, dst=7200), CAN[0] | dict(y0=1987, y1=1987), CAN[1]]
NZ = [period(1990, None, 10, sun_after(1), H2, 3, sun_after(15), H2), period(1989, 1989, 10, fix(8), H2, 3, sun_after(1), H2),
      period(None, 1988, 10, LAST, H2, 3, sun_after(1), H2)]


def au(y0, y1, sr, em, er):
    return period(y0, y1, 10, sr, H2, em, er, H2)


NSW = [au(1996, None, LAST, 3, LAST), au(1990, 1995, LAST, 3, sun_after(1)), au(1987, 1989, LAST, 3, sun_after(15)),
       au(1986, 1986, fix(19), 3, sun_after(15)), au(1983, 1985, LAST, 3, sun_after(1)), au(1982, 1982, LAST, 4, sun_after(1)),
       au(None, 1981, LAST, 3, sun_after(1))]
TAS = [au(1991, None, sun_after(1), 3, LAST), au(1987, 1990, LAST, 3, sun_after(15)), au(1986, 1986, fix(19), 3, sun_after(1)),
       au(1984, 1985, LAST, 3, sun_after(1)), au(1982, 1983, LAST, 3, LAST), au(None, 1981, LAST, 3, sun_after(1))]
VIC = [au(1995, None, LAST, 3, LAST), au(1991, 1994, LAST, 3, sun_after(1)), au(1987, 1990, LAST, 3, sun_after(15)),
       au(1986, 1986, fix(19), 3, sun_after(15)), au(None, 1985, LAST, 3, sun_after(1))]
SA = [au(1995, None, LAST, 3, LAST), au(1994, 1994, LAST, 3, sun_after(18)), au(1993, 1993, LAST, 3, sun_after(1)),
      au(1992, 1992, LAST, 3, sun_after(18)), au(1991, 1991, LAST, 3, sun_after(1)), au(1990, 1990, LAST, 3, sun_after(18)),
      au(1987, 1989, LAST, 3, sun_after(15)), VIC[3], VIC[4]]
WA_SUMMER_END = lambda y: period(y, y, 1, fix(1), 0, 3, sun_after(1), H2)
WA_SUMMER_START = lambda y: period(y, y, 10, LAST, H2, 1, fix(1), 0)
WA = [none(1993, None), WA_SUMMER_END(1992), period(1991, 1991, 11, fix(17), H2, 1, fix(1), 0), none(1985, 1990),
      WA_SUMMER_END(1984), WA_SUMMER_START(1983), none(1976, 1982), WA_SUMMER_END(1975), WA_SUMMER_START(1974),
      none(None, 1973)]
HK = [none(1981, None), period(1979, 1980, 5, sun_after(8), 12600, 9, sun_after(16), 9000), none(1978, 1978),
      period(None, 1977, 4, sun_after(16), 12600, 9, sun_after(16), 9000)]
SG = [none(1983, None), period(1982, 1982, 1, fix(1), 0, 5, fix(1), 0, dst=-1800),
      period(None, 1981, 1, fix(1), 0, 12, fix(31), 86400, dst=-1800)]


def europe(h):
    return [period(1996, None, 3, LAST, h, 10, LAST, h), period(1981, 1995, 3, LAST, h, 9, LAST, h),
            period(1979, 1980, 4, sun_after(1), h, 9, LAST, h), period(1978, 1978, 4, sun_after(1), h, 10, fix(1), h),
            period(None, 1977, 4, sun_after(1), h, 9, LAST, h)]


GB = [period(1996, None, 3, LAST, H1, 10, LAST, H1), period(1990, 1995, 3, LAST, H1, 10, sun_after(22), H1),
      period(1981, 1989, 3, LAST, H1, 10, sun_after(23), H1), period(None, 1980, 3, sun_after(16), H2, 10, sun_after(23), H2)]

# (name, standard offset hours, rules, zoneinfo name for the note)
ZONES = [("newzealand", 12, NZ, "Pacific/Auckland"), ("aust/nsw", 10, NSW, "Australia/Sydney"),
         ("aust/tasmania", 10, TAS, "Australia/Hobart"), ("aust/victoria", 10, VIC, "Australia/Melbourne"),
         ("aust/south", 9.5, SA, "Australia/Adelaide"), ("aust/western", 8, WA, "Australia/Perth"),
         ("hongkong", 8, HK, "Asia/Hong_Kong"), ("singapore", 8, SG, "Asia/Singapore"),
         ("europe/east", 2, europe(H3), "Europe/Helsinki"), ("europe/central", 1, europe(H2), "Europe/Berlin"),
         ("britain", 0, GB, "Europe/London"), ("europe/west", 0, europe(H1), "Europe/Lisbon"),
         ("can/newfoundland", -3.5, NFLD, "America/St_Johns"), ("can/atlantic", -4, CAN, "America/Halifax"),
         ("us/eastern", -5, US, "America/New_York"), ("can/eastern", -5, CAN, "America/Toronto"),
         ("us/central", -6, US, "America/Chicago"), ("can/central", -6, CAN, "America/Winnipeg"),
         ("us/mountain", -7, US, "America/Denver"), ("can/mountain", -7, CAN, "America/Edmonton"),
         ("us/pacific", -8, US, "America/Los_Angeles"), ("can/pacific", -8, CAN, "America/Vancouver"),
         ("us/alaska", -9, US, "America/Anchorage"), ("can/yukon", -9, CAN, "America/Whitehorse"),
         ("us/hawaii", -10, US, "Pacific/Honolulu")]


def rule_day(year, month, rule):
    if rule[0] == "fix":
        return datetime.date(year, month, rule[1])
    if rule[0] == "last":
        nxt = datetime.date(year + (month == 12), month % 12 + 1, 1)
        d = nxt - datetime.timedelta(days=1)
        return d - datetime.timedelta(days=(d.isoweekday() % 7))
    d = datetime.date(year, month, rule[1])
    return d + datetime.timedelta(days=(7 - d.isoweekday() % 7) % 7)


def find_period(rules, year):
    for p in rules:
        if (p["y1"] is None or p["y1"] >= year) and (p["y0"] is None or p["y0"] <= year):
            return p
    return None


def to_local(std_hours, rules, gmt):
    std = int(std_hours * 3600)
    p = find_period(rules, gmt.year)
    if p is None or not p["on"] or p["dst"] == 0:
        return gmt + datetime.timedelta(seconds=std), 0
    loc = gmt + datetime.timedelta(seconds=std)
    j = loc.date()
    s = rule_day(loc.year, p["start"][0], p["start"][1])
    e = rule_day(loc.year, p["end"][0], p["end"][1])
    secs = loc.hour * 3600 + loc.minute * 60 + loc.second
    if (s <= e and (j < s or j > e)) or (s >= e and e < j < s):
        on = False
    elif (s >= e and (j < e or j > s)) or (s <= e and s < j < e):
        on = True
    else:
        on = secs >= p["start"][2] if j == s else secs < p["end"][2]
    return loc + datetime.timedelta(seconds=p["dst"] if on else 0), int(on)


def emit(name, std, rules, gmt):
    loc, on = to_local(std, rules, gmt)
    print(name, gmt.year, gmt.month, gmt.day, gmt.hour, gmt.minute, gmt.second,
          loc.year, loc.month, loc.day, loc.hour, loc.minute, loc.second, on)
    return loc, on


notes = {}
for name, std, rules, db in ZONES:
    tz = ZoneInfo(db)
    differ = []
    for year in range(1950, 2041):
        p = find_period(rules, year)
        instants = []
        if p and p["on"]:
            for month, rule, secs in (p["start"], p["end"]):
                day = rule_day(year, month, rule)
                t = D(day.year, day.month, day.day) + datetime.timedelta(seconds=secs - int(std * 3600))
                instants += [t + datetime.timedelta(seconds=k) for k in (-1, 0, 1)]
        instants += [D(year, 1, 1) + datetime.timedelta(seconds=rng.randrange(365 * 86400)) for _ in range(2)]
        for gmt in instants:
            loc, on = emit(name, std, rules, gmt)
            ref = gmt.replace(tzinfo=datetime.timezone.utc).astimezone(tz).replace(tzinfo=None)
            if ref != loc:
                differ.append(year)
    if differ:
        years = sorted(set(differ))
        notes[name] = (db, years)
for name, (db, years) in notes.items():
    print(f"{name} vs {db}: differs in {len(years)} years, first {years[:6]}", file=sys.stderr)
