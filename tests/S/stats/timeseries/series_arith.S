# Series keep or shift their time base through diff, lag, window,
# arithmetic and cumsum, and two series meet on the times they share.
x <- rts(c(3, 5, 4, 8, 9, 7, 12, 15, 11, 14, 18, 16, 20, 25, 22, 24), start = c(2001, 2), frequency = 4)
# diff starts lag x differences periods later, a matrix series too.
for(d in list(diff(x), diff(x, 4), diff(x, 2, 2), diff(rts(cbind(a = 1:16, b = (1:16)^2), start = 2001.25, frequency = 4), 4)))
	print(round(tsp(d), 4))
diff(x, 4)
is.null(tsp(diff(1:5)))
# lag moves the times, not the values.
round(tsp(lag(x, 3)), 4)
all(as.vector(lag(x, -2)) == as.vector(x))
# Two series meet on their common times: x - lag(x, -1) is diff(x).
all(x - lag(x, -1) == diff(x))
round(tsp(x - lag(x, -1)), 4)
y <- rts(c(100, 200, 300), start = c(2002, 3), frequency = 4)
x + y
tsp(x * 2); tsp(-x); tsp(x > 10); tsp(cumsum(x))
tsp(window(x, c(2002, 1), c(2002, 4)))
# A longer vector recycles the series: a plain vector.
tsp(x + 1:32)
# The lags of acf are in years of the differenced series.
a <- acf(diff(x, 4), lag.max = 4, plot = F)
round(as.vector(a$lag), 4)
r <- try(x + rts(1:5, frequency = 12))
r <- try(x + rts(1:5, start = 1990, frequency = 4))
r <- try(x + rts(1:5, start = 2001.1, frequency = 4))
