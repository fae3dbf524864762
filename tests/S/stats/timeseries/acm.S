# The ACM robust filter and smoother reached by .Fortran, cleaning an AR(1)
# series with planted additive outliers: at the outliers the cleaned values
# follow the series, elsewhere the observations; the smoother's inversion
# failure is the calling code's error.
set.seed(11)
n <- 60
x <- arima.sim(list(order = c(1, 0, 0), ar = 0.7), n)
y <- as.vector(unclass(x))
out <- c(15, 30, 45)
y[out] <- y[out] + c(8, -9, 10)
p <- 1:1
f <- .Fortran("acmflt", as.single(y), as.integer(n), as.single(0.7), p, 1:1, as.single(1/0.51),
	as.single(1), as.single(0.01), as.single(2), as.single(3), 1:1, single(1), single(1),
	single(1), single(1), single(1), single(1), xhats = single(n), phat = single(n),
	mhat = single(n))
v <- .Fortran("acmfsv", f$xhats, p, as.integer(n), f$phat, f$mhat, 1:1, as.single(0.01), 0:0, 0:0,
	values = single(n), sds = single(n))
clean <- as.double(v$values)
all(abs(clean[out] - as.vector(unclass(x))[out]) < 2.5)
all(abs(y[out] - clean[out]) > 6)
median(abs(clean[ - out] - y[ - out])) < 0.05
s <- .Fortran("acmsmo", f[[17]], p, f$xhats, as.integer(n), f$phat, f$mhat, 1:1, 1:1, single(1),
	single(1), single(1), single(1), single(1), single(1), single(1), single(1), single(1),
	double(1), integer(1), double(1), double(1), double(1), status = integer(1), values = single(n),
	sds = single(n))
s$status
smooth <- as.double(s$values)
all(abs(smooth[out] - as.vector(unclass(x))[out]) < 2.5)
all(s$sds <= v$sds + 1e-6)
# A singular prediction covariance (all zero) stops the smoother.
z <- .Fortran("acmsmo", single(1), p, single(3), 3:3, single(3), single(3), 1:1, 1:1, single(1),
	single(1), single(1), single(1), single(1), single(1), single(1), single(1), single(1),
	double(1), integer(1), double(1), double(1), double(1), status = integer(1), values = single(3),
	sds = single(3))
r <- try(if(z$status != 0) stop(paste("the smoother could not invert a prediction covariance (status",
	z$status, ")")))
r <- try(.Fortran("acmfsv", f$xhats, p, as.integer(n), f$phat, f$mhat, 1:1, 0.01, 0:0, 0:0,
	values = single(n), sds = single(n)))
