# The NIST StRD linear regressions through lsfit (with its summary table)
# and through qr and qr.coef: for every set, each line holds a name, then
# the estimates and their standard deviations, the residual standard
# deviation and R-squared, with 17 significant digits, for run_lls.py to
# compare with the certified values.
dir <- as.vector(getenv("NIST_LLS"))
sets <- c("Norris", "Pontius", "NoInt1", "Longley", "Filip",
	"Wampler1", "Wampler2", "Wampler4", "Wampler5")
# Columns of the data after y; a degree above 0: the powers of x.
predictors <- c(1, 1, 1, 6, 1, 1, 1, 1, 1)
degree <- c(1, 2, 1, 0, 10, 5, 5, 5, 5)
intercept <- c(T, T, F, T, T, T, T, T, T)
digits17 <- function(v) paste(format(v, digits = 17), collapse = " ")
for(i in 1:length(sets)) {
	data <- scan(paste(dir, "/", sets[i], ".dat", sep = ""), skip = 60)
	data <- matrix(data, ncol = predictors[i] + 1, byrow = T)
	y <- data[, 1]
	x <- data[, -1, drop = F]
	if(degree[i] > 0) {
		x1 <- x[, 1]
		x <- matrix(0, length(x1), degree[i])
		for(k in 1:degree[i]) x[, k] <- x1^k
	}
	fit <- lsfit(x, y, intercept = intercept[i], tolerance = 1e-14)
	z <- ls.diag.table(fit)
	cat(sets[i], "lsfit", digits17(z$coef.table[, 1]), digits17(z$coef.table[, 2]),
		digits17(z$std.dev), digits17(z$r.squared), "\n")
	design <- if(intercept[i]) cbind(1, x) else x
	q <- qr(design, tol = 1e-14)
	cat(sets[i], "qr", digits17(qr.coef(q, y)), "\n")
}
