#!/usr/bin/python3
# Writes time_text.txt: held-out instants 1753-2400 (day number from
# 1960-01-01, ms of the day) with their text under python's strftime, for
# the output formats and for reading the same text back.
import datetime
import random

random.seed(20261230)
epoch = datetime.datetime(1960, 1, 1)
lo = datetime.datetime(1753, 1, 1)
hi = datetime.datetime(2400, 12, 31, 23, 59, 59)
span = int((hi - lo).total_seconds())
rows = []
for i in range(300):
    t = lo + datetime.timedelta(seconds=random.randrange(span), milliseconds=random.randrange(1000))
    if i % 10 == 0:  # the edges of the day and of the am/pm switch
        t = t.replace(hour=random.choice([0, 11, 12, 23]), minute=random.choice([0, 59]))
    d = t - epoch
    days = d.days
    ms = d.seconds * 1000 + d.microseconds // 1000
    q = (t.month - 1) // 3 + 1
    a = t.strftime("%m/%d/%Y %H:%M:%S.") + "%03d" % (t.microsecond // 1000)
    b = t.strftime("%A %B %j %I %p")
    c = t.strftime("%a %b ") + str(q) + " " + ["I", "II", "III", "IV"][q - 1]
    rows.append("%d %d|%s|%s|%s" % (days, ms, a, b, c))
with open("time_text.txt", "w") as f:
    f.write("\n".join(rows) + "\n")
