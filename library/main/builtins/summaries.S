# Summaries of objects: the generic summary() and its default, which gives
# the quartiles and mean of numbers (of each column of a matrix), the counts
# of logical values and the length, class and mode of anything else.

summary <- function(object, ...)
UseMethod("summary")

# Numbers: Min., 1st Qu., Median, Mean, 3rd Qu., Max. to digits significant
# digits, and the count of missing values (NA's) when there are any.
summary.default <- function(object, digits = max(3, options("digits")[[1]] - 3), ...)
{
	if(is.list(object))
		return(.summary.components(object))
	if(length(dim(object)) == 2)
		return(summary.data.frame(as.data.frame(object), digits = digits))
	missing <- is.na(object)
	if(mode(object) == "numeric") {
		x <- as.vector(object)[!missing]
		if(length(x)) {
			q <- as.vector(quantile(x))
			value <- signif(c(q[1:3], mean(x), q[4:5]), digits)
		}
		else value <- rep(NA, 6)
		names(value) <- c("Min.", "1st Qu.", "Median", "Mean", "3rd Qu.", "Max.")
	}
	else if(mode(object) == "logical") {
		value <- c(Mode = "logical", "FALSE" = sum(!object[!missing]),
			"TRUE" = sum(object[!missing]))
	}
	else value <- c(Length = length(object), Class = class(object)[1], Mode = mode(object))
	if(any(missing) && mode(object) != "character")
		attr(value, "NA's") <- sum(missing)
	class(value) <- "summaryDefault"
	value
}

# The values with their names above them, numbers in one format, and the
# count of missing values after them.
print.summaryDefault <- function(x, quote = F, ...)
{
	missing <- attr(x, "NA's")
	value <- as.vector(x)
	if(mode(value) != "character") value <- format(value)
	names(value) <- names(x)
	if(length(missing)) value <- c(value, "NA's" = format(missing))
	print.default(value, quote = quote)
	invisible(x)
}

# A list: the length, class and mode of each component, one row each.
.summary.components <- function(object)
{
	n <- length(object)
	value <- character(3 * n)
	if(n) for(i in 1:n) {
		component <- object[[i]]
		value[c(i, n + i, 2 * n + i)] <- c(length(component), class(component)[1],
			mode(component))
	}
	dim(value) <- c(n, 3)
	labels <- names(object)
	if(is.null(labels)) labels <- rep("", n)
	dimnames(value) <- list(labels, c("Length", "Class", "Mode"))
	class(value) <- "summaryTable"
	value
}

# A table of summaries: texts without quotes, left in their columns.
print.summaryTable <- function(x, ...)
{
	class(x) <- NULL
	.print.matrix(x, quote = F)
	invisible(x)
}
