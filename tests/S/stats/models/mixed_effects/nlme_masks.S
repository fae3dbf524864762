# do_nlme's weights, de-correlation and row mask: uniform weights w and
# correlation factors r I are the unweighted fit at the factor w L (r^-1 L),
# the objective scaled by w^2 (r^-2), the returned model vector untouched;
# masked rows are dropped as if never there.
near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1))
d <- data.frame(x = rep(c(0.25, 0.8, 1.35, 1.9, 2.45, 3), 5), g = rep(1:5, rep(6, 5)))
d$y <- round(c(10, 9, 11, 10.5, 9.5)[d$g] * exp(-c(0.6, 0.5, 0.65, 0.55, 0.62)[d$g] * d$x) +
	0.1 * sin(1:30), 4)
info <- .nlme.info(y ~ a * exp(-k * x), c("a", "k"), c("a", "k"), ~ g, d, na.fail)
# The model's vector with a junk row (code 99) put in after row 7 and at the end.
padded <- function(th, info)
{
	v <- matrix(.nlme.values(th, info), 30, 5)
	as.vector(rbind(v[1:7, ], 999, v[8:30, ], -999))
}
pnls <- function(L, weights = double(1), wflag = 0:0, lambda = double(1), cflag = 0:0, pad = F)
{
	.th <- c(9, 0.5, double(10))
	.parameters <- ".th"
	.model <- call("~", call(if(pad) "padded" else ".nlme.values", as.name(".th"), as.name("info")))
	class(.model) <- "formula"
	.C("setup_nonlin", integer(5), list(.model), as.integer(sys.nframe()))
	Nall <- if(pad) 32 else 30
	codes <- if(pad) c(info$codes[1:7], 99, info$codes[8:30], 99) else info$codes
	keep <- rep(if(pad) c(rep(1, 7), 0, rep(1, 23), 0) else rep(1, 30), 5)
	.C("do_nlme", parameters = .th, as.double(lambda), as.double(weights),
		as.integer(c(2, 2, 30, 5, 0, Nall)), settings = as.double(c(100, 1/1024, 1e-7, 0, 0, 0)),
		values = double(150), as.double(L), as.double(t(solve(L))), as.integer(codes), info$sizes,
		info$offsets, 0, cflag, wflag, as.integer(keep))
}
L <- matrix(c(0.8, 0, 0.1, 0.2), 2, 2)
u <- pnls(L)
w <- pnls(L / 2, weights = rep(2, 30), wflag = 1:1)
u2 <- pnls(L / 2)
r <- pnls(L * 3, lambda = rep(as.vector(diag(6) * 3), 5), cflag = 1:1)
m <- pnls(L, pad = T)
c(weights = !near(w$parameters, u2$parameters, 1e-6),
	weighted = near(w$parameters, u$parameters, 1e-6), w.objective = near(w$settings[6], 4 * u$settings[6], 1e-8),
	w.values = near(w$values, u$values, 1e-6),
	decorrelated = near(r$parameters, u$parameters, 1e-6), r.objective = near(r$settings[6], u$settings[6] / 9, 1e-8),
	masked = all(m$parameters == u$parameters), m.values = all(m$values == u$values),
	m.settings = all(m$settings == u$settings))
