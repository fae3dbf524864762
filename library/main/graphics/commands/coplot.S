# Conditioning plots: y against x in one panel for each interval (or level)
# of a given variable, the panels on common scales, laid out from the
# bottom left along the rows as the intervals increase, each headed by the
# interval it shows, under the given panel: the intervals (or levels) drawn
# as bars along the given variable's axis, one above the other in the
# order of the panels.

# Intervals that cover x, each holding about the same number of values, with
# neighbours sharing about the fraction overlap of them: a two-column
# matrix of lower and upper ends.
co.intervals <- function(x, number = 6, overlap = 0.5)
{
	x <- sort(x[!is.na(x)])
	n <- length(x)
	if(n == 0)
		stop("'x' has no values that are not missing")
	number <- max(1, min(as.integer(number), n))
	if(overlap < 0 || overlap >= 1)
		stop("'overlap' must be at least 0 and less than 1")
	# Each interval holds r values and starts r (1 - overlap) after the last.
	r <- n / (number * (1 - overlap) + overlap)
	lower <- numeric(number)
	upper <- numeric(number)
	for(k in 1:number) {
		first <- round(1 + (k - 1) * r * (1 - overlap))
		last <- round(first + r - 1)
		lower[k] <- x[max(1, min(first, n))]
		upper[k] <- x[max(1, min(last, n))]
	}
	upper[number] <- x[n]
	cbind(lower, upper)
}

# The fewest significant digits that keep the values apart, at most 7.
.co.digits <- function(v)
{
	v <- unique(v[!is.na(v)])
	for(d in 1:7)
		if(length(unique(signif(v, d))) == length(v)) return(d)
	7
}

coplot <- function(formula, data, given.values, panel = points, rows, columns,
	show.given = T, xlab, ylab, number = 6, overlap = 0.5, ...)
{
	if(missing(data)) data <- sys.parent()
	# y ~ x | a: the response, the x variable and the given variable.
	right <- if(mode(formula) == "call" && length(formula) == 3 &&
		as.character(formula[[1]]) == "~") formula[[3]]
	if(mode(right) != "call" || length(right) != 3 || as.character(right[[1]]) != "|")
		stop("'formula' must be of the form y ~ x | a")
	terms <- list(formula[[2]], right[[2]], right[[3]])
	y <- eval(terms[[1]], data)
	x <- eval(terms[[2]], data)
	a <- eval(terms[[3]], data)
	if(length(x) != length(y) || length(a) != length(y))
		stop("the variables of 'formula' must have the same length")
	if(missing(xlab)) xlab <- deparse(terms[[2]])
	if(missing(ylab)) ylab <- deparse(terms[[1]])
	given.name <- deparse(terms[[3]])
	# Which observations go into each panel, and the panel's heading.
	levels.given <- is.factor(a) || is.character(a)
	if(levels.given) {
		a <- as.factor(a)
		if(missing(given.values)) given.values <- levels(a)
		given.values <- as.character(given.values)
		panels <- length(given.values)
		inside <- function(k, a, given.values) as.character(a) == given.values[k]
		headings <- paste(given.name, "=", given.values)
	}
	else {
		if(missing(given.values)) given.values <- co.intervals(a, number, overlap)
		if(is.null(dim(given.values)))
			given.values <- cbind(given.values, given.values)
		panels <- nrow(given.values)
		inside <- function(k, a, given.values)
			a >= given.values[k, 1] & a <= given.values[k, 2]
		# the ends with the digits that tell them apart
		d <- .co.digits(as.vector(given.values))
		headings <- paste(given.name, ": ", as.character(signif(given.values[, 1], d)), " to ",
			as.character(signif(given.values[, 2], d)), sep = "")
	}
	if(panels < 1)
		stop("'given.values' gives no panels")
	if(missing(columns)) columns <- if(missing(rows)) ceiling(sqrt(panels)) else ceiling(panels / rows)
	if(missing(rows)) rows <- ceiling(panels / columns)
	if(rows * columns < panels)
		stop("'rows' times 'columns' is less than the number of panels")
	# Each panel is a figure of its own (fig): the given panel across the
	# top quarter of the page, the others in a grid below it, the
	# characters as small as a layout of as many rows and columns has.
	most <- max(rows, columns)
	op <- par(mfrow = c(1, 1), fig = c(0, 1, 0, 1), mar = par("mar"), cex = par("cex"))
	on.exit({
		par(op)
		par(new = F)
	})
	.own.page()
	par(cex = op$cex * if(most > 2) 0.66 else if(most == 2) 0.83 else 1)
	below <- 0.75
	par(fig = c(0, 1, below, 1), mar = c(3.1, 4.1, 2.6, 1.1), new = T)
	if(levels.given) {
		plot(c(0.5, panels + 0.5), c(0.5, panels + 0.5), type = "n", xaxt = "n", yaxt = "n",
			xlab = "", ylab = "", main = paste("Given :", given.name))
		axis(1, at = 1:panels, labels = given.values)
		for(k in 1:panels)
			polygon(k + c(-0.4, 0.4, 0.4, -0.4), k + c(-0.3, -0.3, 0.3, 0.3))
	}
	else {
		ends <- range(c(given.values, a[!is.na(a)]))
		plot(ends, c(0.5, panels + 0.5), type = "n", yaxt = "n", xlab = "", ylab = "",
			main = paste("Given :", given.name))
		for(k in 1:panels)
			polygon(given.values[k, c(1, 2, 2, 1)], k + c(-0.3, -0.3, 0.3, 0.3))
	}
	xlim <- range(x[!is.na(x)])
	ylim <- range(y[!is.na(y)])
	# The first interval at the bottom left, the later ones along the rows.
	for(slot in 1:panels) {
		r <- (slot - 1) %/% columns
		c <- (slot - 1) %% columns
		par(fig = c(c / columns, (c + 1) / columns, below * r / rows, below * (r + 1) / rows),
			mar = c(4.1, 4.1, if(show.given) 2.6 else 1.1, 1.1), new = T)
		take <- inside(slot, a, given.values)
		take <- !is.na(take) & take
		plot(xlim, ylim, type = "n", xlab = xlab, ylab = ylab)
		if(show.given) mtext(headings[slot], side = 3, line = 0.5)
		panel(x[take], y[take], ...)
	}
	invisible(given.values)
}
