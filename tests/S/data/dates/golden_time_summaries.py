# Reference values for time_summaries.S: summaries, comparisons and c() of
# time objects computed on exact milliseconds with Python's datetime, and
# local clock readings in America/New_York from zoneinfo (its rules for
# 1987-2006 are those of us/eastern: daylight time from the first Sunday of
# April to the last Sunday of October).
# Run: /usr/bin/python3 golden_time_summaries.py > golden_time_summaries.txt
from datetime import datetime, timedelta, timezone
from fractions import Fraction
from math import floor
from zoneinfo import ZoneInfo

NY = ZoneInfo("America/New_York")
EPOCH = datetime(1960, 1, 1, tzinfo=timezone.utc)
DAY = 86400000

def ms_of(dt):
    d = dt - EPOCH
    return (d.days * 86400 + d.seconds) * 1000 + d.microseconds // 1000

def local(ms):
    if ms is None:
        return "NA"
    t = (EPOCH + timedelta(milliseconds=ms)).astimezone(NY)
    return t.strftime("%Y-%m-%d %H:%M:%S.") + "%03d" % (t.microsecond // 1000)

def rnd(q):
    # whole milliseconds, halves up; the data avoid exact halves
    assert q - floor(q) != Fraction(1, 2)
    return floor(q + Fraction(1, 2))

def mean(v):
    return rnd(Fraction(sum(v), len(v)))

def quantile(v, p):
    v = sorted(v)
    h = 1 + (len(v) - 1) * Fraction(p)
    lo = floor(h)
    hi = min(lo + 1, len(v))
    return rnd(v[lo - 1] + (h - lo) * (v[hi - 1] - v[lo - 1]))

def span_pieces(ms):
    days = -((-ms) // DAY) if ms < 0 else ms // DAY
    return days, ms - days * DAY

def show(name, vals):
    print("%s <- c(%s)" % (name, ", ".join(v if v == "NA" else '"%s"' % v for v in vals)))

def shown(name, vals):
    print("%s <- c(%s)" % (name, ", ".join("NA" if v is None else str(v) for v in vals)))

# Instants on both sides of the 1998 changes in New York (5 April, 25
# October), given in local time; the fourth is missing.
stamps = [datetime(1998, 4, 4, 12, 0, 0, 250000, tzinfo=NY), datetime(1998, 4, 5, 12, 30, 0, tzinfo=NY),
          datetime(1998, 10, 24, 23, 15, 10, 7000, tzinfo=NY), None,
          datetime(1998, 10, 25, 1, 40, 0, 0, tzinfo=NY, fold=1), datetime(1998, 3, 1, 6, 0, 0, 1000, tzinfo=NY)]
ms = [None if s is None else ms_of(s) for s in stamps]
ok = [v for v in ms if v is not None]
shown("ref.days", [None if v is None else v // DAY for v in ms])
shown("ref.ms", [None if v is None else v % DAY for v in ms])
show("ref.local", [local(v) for v in ms])
show("ref.mean", [local(mean(ok))])
show("ref.mean2", [local(mean(ok[:2]))])
show("ref.median", [local(quantile(ok, Fraction(1, 2)))])
probs = [0, Fraction(1, 10), Fraction(1, 2), Fraction(9, 10), 1]
show("ref.quantile", [local(quantile(ok, p)) for p in probs])
show("ref.range", [local(min(ok)), local(max(ok))])
show("ref.sort", [local(v) for v in sorted(ok)])
# Comparisons with a string read in the zone of the object, and with day numbers.
cut = ms_of(datetime(1998, 4, 5, 3, 30, tzinfo=NY))
print("ref.after.cut <- c(%s)" % ", ".join("NA" if v is None else ("T" if v > cut else "F") for v in ms))
daycut = 14000 * DAY + DAY // 4
print("ref.before.day <- c(%s)" % ", ".join("NA" if v is None else ("T" if v < daycut else "F") for v in ms))
# c() with a day number: 14000.25 days after 1960-01-01 GMT.
show("ref.c.number", [local(ms[0]), local(daycut), "NA"])

# Spans of both signs, one missing.
spans = [DAY + 3723004, -(2 * DAY + 5001), None, 10 * DAY + 86399999, 10]
sok = [v for v in spans if v is not None]
def pieces(name, vals):
    p = [span_pieces(v) if v is not None else (None, None) for v in vals]
    shown(name + ".days", [a for a, b in p])
    shown(name + ".ms", [b for a, b in p])
pieces("ref.span", spans)
pieces("ref.span.mean", [mean(sok)])
pieces("ref.span.median", [quantile(sok, Fraction(1, 2))])
sprobs = [0, Fraction(3, 10), Fraction(1, 2), Fraction(4, 5), 1]
pieces("ref.span.quantile", [quantile(sok, p) for p in sprobs])
pieces("ref.span.range", [min(sok), max(sok)])
pieces("ref.span.c", [spans[0], 3 * DAY // 2, -DAY // 4, None])
one_and_half = 3 * DAY // 2
print("ref.span.lt <- c(%s)" % ", ".join("NA" if v is None else ("T" if v < one_and_half else "F") for v in spans))
