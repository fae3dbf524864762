# The plots of a fitted linear or generalised linear model: the response
# against the fitted values (with the line of equality), the residuals
# against the fitted values (with the zero line) and the normal quantile
# plot of the residuals (with its line through the quartiles), one figure
# each.

# The response of a fit: kept with y = T, else the fitted values plus the
# response residuals.
.fit.response <- function(x)
{
	if(!is.null(x$y)) return(as.vector(x$y))
	fitted <- as.vector(x$fitted.values)
	if(inherits(x, "glm")) fitted + as.vector(residuals(x, type = "response"))
	else fitted + as.vector(x$residuals)
}

.fit.plots <- function(x, fitted, response, resid, rlab, name, ...)
{
	plot(fitted, response, xlab = "Fitted Values", ylab = "Response", main = name, ...)
	abline(0, 1, lty = 2)
	plot(fitted, resid, xlab = "Fitted Values", ylab = rlab, main = name, ...)
	abline(h = 0, lty = 2)
	qqnorm(resid, ylab = rlab, main = name, ...)
	qqline(resid, lty = 2)
	invisible(x)
}

plot.lm <- function(x, ...)
{
	if(is.null(x$fitted.values) || is.null(x$residuals)) stop("x must be a fitted model from lm")
	name <- paste(deparse(x$call), collapse = " ")
	fitted <- as.vector(x$fitted.values)
	.fit.plots(x, fitted, .fit.response(x), as.vector(x$residuals), "Residuals", name, ...)
}

# The deviance residuals of a generalised linear fit, against the fitted
# means.
plot.glm <- function(x, ...)
{
	if(is.null(x$fitted.values)) stop("x must be a fitted model from glm")
	name <- paste(deparse(x$call), collapse = " ")
	fitted <- as.vector(x$fitted.values)
	.fit.plots(x, fitted, .fit.response(x), as.vector(residuals(x, type = "deviance")),
		"Deviance Residuals", name, ...)
}
