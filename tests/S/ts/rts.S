# Regular series as users make and combine them: starts as c(year, period),
# the time base readers, windows with ends between grid times, the union and
# intersection of series of different starts and frequencies, and mistakes.
x <- rts(1:30, start = c(1990, 3), frequency = 12)
x
start(x); abs(end(x) - (1990 + 31/12)) < 1e-9; frequency(x); deltat(x)
time(x)[11] == 1991
is.rts(x); is.rts(1:3)
q <- rts(c(2.5, 3, 4, 1, 7, 8), start = 2001.25, frequency = 4)
q
y <- rts(101:110, start = 2000.5, frequency = 4)
ts.union(q, y)
ts.intersect(q, y)
m <- rts(1:24, start = 2001, frequency = 12)
ts.intersect(monthly = m, q)
window(x, c(1991, 1), 1991.5)
window(x, 1991.04, 1991.5)
ts.union(rts(1:3), rts(c(10, 20), start = 6))
rts(1:4, end = 2000, deltat = 0.5)
r <- try(window(x, 2000, 2001))
r <- try(ts.union(x, q))
r <- try(ts.intersect(q, rts(1:3)))
r <- try(rts(1:5, frequency = -1))
r <- try(rts(1:5, start = 1, end = 3))
