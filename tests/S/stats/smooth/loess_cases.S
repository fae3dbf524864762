# loess: the user mistakes, the saved surface, robustness, and the engine's
# numbered errors as the compiled entries raise them.
x <- c(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20)
y <- x/4 + sin(x)
r <- try(loess(y ~ x, span = 0.1))
r <- try(loess(y ~ x, data = data.frame(x = double(0), y = double(0))))
r <- try(loess(y ~ z, data = data.frame(y = y, z = rep(3, 20))))
xa <- x
xa[4] <- NA
r <- try(loess(y ~ xa))
loess(y ~ xa, na.action = na.omit)$n
r <- try(loess(y ~ x, control = loess.control(surface = "sideways")))
# the interpolated surface rebuilt from its summary is the fit, bit for bit
f <- loess(y ~ x)
identical(predict(f, data.frame(x = x)), fitted(f))
# outside the box: NA for that point only
is.na(predict(f, data.frame(x = c(0, 10.5, 21))))
g <- f
g$kd$a[1] <- 7
r <- try(predict(g, data.frame(x = 3)))
# an outlier is down-weighted by the symmetric family
yo <- y
yo[10] <- 30
r <- loess(yo ~ x, family = "symmetric")
r$robust[10] == 0
abs(fitted(r)[10] - fitted(f)[10]) < 0.5
# the engine's own checks, reached through the compiled entries
r <- try(.C("lowesd_", 105:105, iv = integer(1000), 1000:1000, 1000:1000, v = double(1000),
	1:1, 10:10, 0.5, 2:2, 200:200, 0:0))
r <- try(.C("lowesd_", 106:106, iv = integer(1000), 1000:1000, 1000:1000, v = double(1000),
	1:1, 10:10, as.double(0), 2:2, 200:200, 0:0))
r <- try(.C("lowesd_", 106:106, iv = integer(1000), 1000:1000, 1000:1000, v = double(1000),
	1:1, 10:10, 0.5, 3:3, 200:200, 0:0))
# liv of 49 + (ncorner + 4) nvmax + 2n is enough, one less is not
z <- .C("lowesd_", 106:106, iv = integer(1269), 1269:1269, 2000:2000, v = double(2000),
	1:1, 10:10, 0.25, 2:2, 200:200, 0:0)
z$iv[19]
r <- try(.C("lowesd_", 106:106, iv = integer(1268), 1268:1268, 2000:2000, v = double(2000),
	1:1, 10:10, 0.25, 2:2, 200:200, 0:0))
# span 0.29 of 100: 28.999999999999996 points, so the engine takes 28
z <- .C("lowesd_", 106:106, iv = integer(5000), 5000:5000, 5000:5000, v = double(5000),
	1:1, 100:100, 0.29, 2:2, 200:200, 0:0)
z$iv[19]
w <- .C("lowesw_", as.double(c(1, 2, 3, 4)), 4:4, rw = double(4), integer(4))$rw
all.equal(w[4], (1 - (4/15)^2)^2)
# integer data through loess.smooth; update refits with a new span
s <- loess.smooth(x, y, evaluation = 5)
s$x
length(s$y)
update(f, span = 0.5)$pars$span
# the two-predictor interpolated surface against the direct fit, within 1%
# of the range of a smooth response (the blending along the cell edges
# meets the neighbours' finer vertices); degree 2 comes within 0.6%, a
# local line's slopes leave degree 1 at up to 1.3%
set.seed(5)
u1 <- runif(200)
u2 <- runif(200)
rel <- function(a, b) max(abs(a - b))/diff(range(b))
for(g in list(sin(3 * u1) + cos(2 * u2), exp(u1 + u2), u1 * u2 + u1^2)) {
	direct <- loess(g ~ u1 + u2, control = loess.control(surface = "direct"))
	print(rel(fitted(loess(g ~ u1 + u2)), fitted(direct)) < 0.006)
	print(rel(fitted(loess(g ~ u1 + u2, degree = 1, span = 0.5)),
		fitted(loess(g ~ u1 + u2, degree = 1, span = 0.5, control = loess.control(surface = "direct")))) < 0.011)
}
