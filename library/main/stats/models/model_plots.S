# The plots of a fitted linear or generalised linear model, one figure
# each: the residuals against the fitted values (with the zero line), the
# normal quantile plot of the standardized residuals (with its line through
# the quartiles), the scale-location plot (the root of their absolute
# values against the fitted values) and Cook's distance of each
# observation.  Each panel is titled with what it shows; the call is
# written once on each page, above its first panel, cut to the panel's
# width.

# The call as one line of at most the characters that fit across the
# current figure at the size written, with "..." where it was cut.
.fit.call.line <- function(call, cex)
{
	text <- paste(deparse(call), collapse = " ")
	text <- gsub("  +", " ", text)
	room <- floor(par("fin")[1] / (par("cin")[1] * cex)) - 2
	if(nchar(text) > room) text <- paste(substring(text, 1, max(room - 3, 1)), "...", sep = "")
	text
}

# The call above the plot of the figure just drawn when it opens a page.
.fit.call.title <- function(call)
{
	where <- par("mfg")
	if(is.null(call) || where[1] != 1 || where[2] != 1) return(invisible())
	cex <- 0.8
	mtext(.fit.call.line(call, cex), side = 3, line = par("mar")[3] - 0.7, cex = cex)
	invisible()
}

.fit.plots <- function(x, fitted, resid, rlab, scale, ...)
{
	h <- hat(x$qr)
	k <- x$rank
	std <- resid / (scale * sqrt(ifelse(h < 1, 1 - h, NA)))
	cook <- std^2 * h / (k * ifelse(h < 1, 1 - h, NA))
	plot(fitted, resid, xlab = "Fitted values", ylab = rlab, main = "Residuals vs Fitted", ...)
	abline(h = 0, lty = 2)
	.fit.call.title(x$call)
	ok <- !is.na(std)
	qqnorm(std[ok], ylab = "Standardized residuals", main = "Normal Q-Q", ...)
	qqline(std[ok], lty = 2)
	.fit.call.title(x$call)
	plot(fitted[ok], sqrt(abs(std[ok])), xlab = "Fitted values", ylab = "Root of |standardized residuals|",
		main = "Scale-Location", ...)
	.fit.call.title(x$call)
	cook[is.na(cook)] <- 0
	plot(seq(along = cook), cook, type = "h", xlab = "Observation number", ylab = "Cook's distance",
		main = "Cook's distance", ...)
	.fit.call.title(x$call)
	invisible(x)
}

plot.lm <- function(x, ...)
{
	if(is.null(x$fitted.values) || is.null(x$residuals) || is.null(x$qr))
		stop("x must be a fitted model from lm")
	r <- as.vector(x$residuals)
	w <- x$weights
	wr <- if(is.null(w)) r else sqrt(w) * r
	scale <- sqrt(sum(wr^2) / x$df.residual)
	.fit.plots(x, as.vector(x$fitted.values), wr, "Residuals", scale, ...)
}

# The deviance residuals of a generalised linear fit, against the fitted
# means, standardized with the dispersion (1 for the binomial and Poisson
# families).
plot.glm <- function(x, ...)
{
	if(is.null(x$fitted.values) || is.null(x$qr)) stop("x must be a fitted model from glm")
	r <- as.vector(residuals(x, type = "deviance"))
	family <- x$family$family
	fixed <- !is.null(family) && any(family[1] == c("binomial", "poisson", "Binomial", "Poisson"))
	pearson <- as.vector(residuals(x, type = "pearson"))
	scale <- if(fixed) 1 else sqrt(sum(pearson^2) / x$df.residual)
	.fit.plots(x, as.vector(x$fitted.values), r, "Deviance residuals", scale, ...)
}
