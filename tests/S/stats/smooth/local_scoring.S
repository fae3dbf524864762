# Local scoring in the compiled loops, calling back into S after each fit:
# the same fits as the loop in S, the frame rule of init_call, the stop,
# the length checks, and the end of the recorded call with its fit.
scoring <- function(g, how) {
	fam <- g$family
	sm <- g$smooth.terms
	spar <- as.double(unlist(lapply(sm, function(t) t$spar)))
	target <- as.double(unlist(lapply(sm, function(t) t$df)))
	mu <- fam$start(g$y, g$prior.weights)
	how(g$X, g$y, g$prior.weights, sm, spar, target, spar > 0 | as.character(unlist(lapply(sm, function(t) t$kind))) == "lo",
		fam, g$control, mu, fam$link(mu))
}
same <- function(g) {
	a <- scoring(g, .gam.scoring)
	b <- scoring(g, .gam.scoring.compiled)
	c(a$iter == b$iter, a$converged == b$converged, abs(a$dev - b$dev) < 1e-10,
		max(abs(a$bf$eta - b$bf$eta)) < 1e-10, max(abs(a$bf$beta - b$bf$beta)) < 1e-10,
		max(abs(a$bf$df - b$bf$df)) < 1e-10)
}
i <- 1:120
d <- data.frame(x1 = (i %% 37)/37, x2 = sin(i/7), x3 = cos(i * 1.3))
d$yb <- as.double((sin(6 * d$x1) + d$x3 + cos(i * 2.7)) > 0.3)
d$yp <- round(exp(1 + 0.5 * sin(5 * d$x1) + 0.4 * d$x2 + 0.3 * cos(i * 2.1)))
# df-matched and fixed-penalty spline terms, loess terms, no smooth term
same(gam(yb ~ s(x1) + s(x2, spar = 0.001) + x3, family = binomial, data = d))
same(gam(yp ~ s(x1, df = 5) + x3, family = poisson, data = d))
same(gam(yp ~ lo(x1) + lo(x2, span = 0.7) + x3, family = poisson, data = d))
same(gam(yb ~ x1 + x3, family = binomial, data = d))
# glmfit without the callback is one weighted fit, leaving z times the
# root weights; a weight of 0 gets its fitted value from the coefficients.
X <- cbind(1, d$x1, d$x3)
w <- c(0, rep(c(1.5, 2.5), 59), 1.5)
r <- .Fortran("glmfit", X, 120, 3, F, z = d$x2, w = w, beta = double(3), fitted = double(120), effects = double(120),
	qr = double(360), qraux = double(3), rank = as.integer(0), pivot = integer(3), double(246))
c(max(abs(r$beta - coef(lm(x2 ~ x1 + x3, data = d, weights = w)))) < 1e-12, r$rank == 3,
	max(abs(r$z - d$x2 * sqrt(w))) == 0, abs(r$fitted[1] - sum(X[1, ] * r$beta)) < 1e-14)
# c.list is looked for from the given frame up through the callers, never
# in frame 1; the callback that stops still hands back wz and z.
fit3 <- function(more) .Fortran("glmfit", cbind(1, c(1.5, 2, 4)), 3, 2, T, z = c(1.5, 2.5, 3.5), w = c(1.5, 1.5, 1.5),
	beta = double(2), fitted = double(3), effects = double(3), qr = double(6), qraux = double(2),
	rank = as.integer(0), pivot = integer(2), double(10))
stop.now <- function(cl) { cl$wz <- c(2.5, 3.5, 4.5); cl$z <- c(9.5, 8.5, 7.5); cl$one.more <- F; cl$calls <- cl$calls + 1; cl }
scoring.inner <- function() {
	.C("init_call", as.integer(sys.nframe()), list(quote(c.list <- stop.now(c.list))))
	fit3()
}
scoring.outer <- function() {
	c.list <- list(fit = double(3), one.more = T, wz = double(3), z = double(3), calls = 0)
	r <- scoring.inner()
	list(r = r, c.list = c.list)
}
o <- scoring.outer()
c(o$c.list$calls, o$r$w, o$r$z)
max(abs(o$c.list$fit - o$r$fitted)) == 0
c.list <- list(fit = double(3), one.more = T, wz = double(3), z = double(3))
r <- try(.C("init_call", as.integer(1), list(quote(c.list))))
nolist <- function() .C("init_call", as.integer(sys.nframe()), list(quote(c.list)))
r <- try(nolist())
# the recorded call ends with its fit: a later loop has nothing to call
r <- try(fit3())
# components of another length than the fit's are errors naming them
bad <- function(what) {
	c.list <- list(fit = double(if(what == "fit") 2 else 3), one.more = T, wz = double(3), z = double(3))
	.C("init_call", as.integer(sys.nframe()),
		list(quote(c.list <- { if(what == "wz") c.list$wz <- double(4); if(what == "z") c.list$z <- NULL; c.list$one.more <- F; c.list })))
	fit3()
}
r <- try(bad("fit"))
r <- try(bad("wz"))
r <- try(bad("z"))
r <- try(fit3())
# a gam inside the S call of a running fit is refused
nested <- function(cl) { gam(yb ~ s(x1), family = binomial, data = d); cl }
nest <- function() {
	c.list <- list(fit = double(3), one.more = T, wz = double(3), z = double(3))
	.C("init_call", as.integer(sys.nframe()), list(quote(c.list <- nested(c.list))))
	fit3()
}
r <- try(nest())
gam(yb ~ s(x1) + x3, family = binomial, data = d)$converged
# the iteration limit ends the compiled loop as it ends the S loop (its
# warning last)
{
	g <- gam(yp ~ s(x1) + x3, family = poisson, data = d, control = gam.control(maxit = 2))
	c(g$iter, g$converged, same(g))
}
