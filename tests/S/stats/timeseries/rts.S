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
# Irregular times at routine level: the second series' times lie within
# the tolerance of the first's; the common times are the midpoints.
z <- .C("S_ts_intersect", k = 2:2, c(5:5, 4:4), index = integer(8),
	times = c(1, 2.5, 4, 7, 9, 2.5004, 4.0002, 6.9999, 10), step = double(1), freq = double(1), 0.001)
z$k; matrix(z$index[1:6], ncol = 2, byrow = T); z$times[1:3]
u <- .C("S_ts_union", k = 2:2, c(3:3, 6:6), index = integer(6), times = c(1, 2, 3, 2.0004, 3, 5),
	step = double(1), freq = double(1), 0.001)
u$k; u$index; u$times[1:u$k]
r <- try(.C("S_ts_union", 2:2, 3:3, integer(6), double(6), double(1), double(1), 0.001))
# Values sit under their quarter or month even when narrower than its name;
# on a page too narrow for a year the months wrap in blocks, each block's
# header stops at its last value and a block with no value is left out.
rts(1:5, start = c(2001, 3), frequency = 4)
options(width = 40)
rts(c(1.5, -20.25, 300, 4, 5, 6), start = c(1995, 1), frequency = 12)
rts(c(1.5, -20.25, 300, 4, 5, 6, 7, 8), start = c(1995, 11), frequency = 12)
