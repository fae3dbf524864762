# Reference values: numpy/scipy, written by make_references.py.
x <- c(0.8999031001263527, -0.4583752814182017, -1.3140853562711352, 0.6586976762683966, 0.9554258589047299, 0.5246310370122538, -2.5582694047689714, -1.5353412369219648, 0.6136306992844481, 1.4943659536833518)
cand <- matrix(c(-1.4945822826806263, 1.119085194938211, -1.3391334258272456, -0.36200038995477235, 0.8993356142445694, -0.10213500978610211, -0.1748647645292447, -0.2716423526275381, -1.4837713985510979, -0.9387549854076984, 0.9703254902570809, 0.017410577559073888, -0.6403135502871974, 0.6909023107993615, -0.9868487544980165, -0.03492662101325654, 0.9459331720697963, -0.07001312209709928, 0.1461555470109563, 1.8856044290505742), 10, 2)
y <- c(0.14862462571017082, 0.18387348762022965, 0.09867302218535816, -1.1710098365424229, -0.4353877520140602, 0.11089904774551591, 0.9117033920612675, 0.21966463374212455, -1.322074441212135, -0.21426067432006896)
rss.added <- c(2.359555262637642, 2.2709881201444806)
# Checks.
near <- function(u, v, tol = 1e-12) max(abs(u - v)) <= tol * max(1, abs(v))
fit <- lsfit(x, y)
q <- fit$qr
n <- length(y)
z <- .Fortran("addall", cand + 0, as.integer(n), as.integer(2), as.integer(c(1, 2)),
	as.integer(c(1, 1)), as.integer(2), q$qt, weff = matrix(0, n, 2), integer(2),
	rank = integer(2), rss = double(2), double(1), q$qr, q$qraux, double(1),
	as.integer(q$rank), double(4 * n), as.double(1e-07))
z$rank
near(z$rss, rss.added)
# The same as refitting with each candidate added.
refit <- c(sum(lsfit(cbind(x, cand[, 1]), y)$residuals^2),
	sum(lsfit(cbind(x, cand[, 2]), y)$residuals^2))
near(z$rss, refit)
# Deleting column 2 of R of (1, x, cand): the triangle of the fresh QR of
# the remaining columns, up to the signs of its rows.
full <- qr(cbind(1, x, cand))
R <- qr.R(full)[, -2]
d <- .Fortran("delcol", r = R, as.integer(4), as.integer(2), z = diag(4), as.integer(4),
	as.integer(4))
fresh <- qr.R(qr(cbind(1, cand)))
near(abs(d$r[1:3, ]), abs(fresh))
as.vector(abs(d$r[4, ])) < 1e-14
