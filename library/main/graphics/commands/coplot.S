# Conditioning plots: y against x in one panel for each interval (or level)
# of a given variable, the panels on common scales, laid out from the
# bottom left along the rows as the intervals increase, each headed by the
# interval it shows.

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
	if(is.factor(a) || is.character(a)) {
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
		headings <- paste(given.name, ": ", format(given.values[, 1]), " to ",
			format(given.values[, 2]), sep = "")
	}
	if(panels < 1)
		stop("'given.values' gives no panels")
	if(missing(columns)) columns <- if(missing(rows)) ceiling(sqrt(panels)) else ceiling(panels / rows)
	if(missing(rows)) rows <- ceiling(panels / columns)
	if(rows * columns < panels)
		stop("'rows' times 'columns' is less than the number of panels")
	old <- par(mfrow = c(rows, columns), mar = c(4.1, 4.1, if(show.given) 2.6 else 1.1, 1.1))
	on.exit(par(old))
	xlim <- range(x[!is.na(x)])
	ylim <- range(y[!is.na(y)])
	# The first interval at the bottom left: the panels are drawn row by row
	# from the top, so the rows are taken in reverse.
	order <- integer()
	for(r in rows:1)
		order <- c(order, (r - 1) * columns + 1:columns)
	for(slot in order) {
		if(slot > panels) {
			plot(xlim, ylim, type = "n", axes = F, xlab = "", ylab = "")
			next
		}
		take <- inside(slot, a, given.values)
		take <- !is.na(take) & take
		plot(xlim, ylim, type = "n", xlab = xlab, ylab = ylab,
			main = if(show.given) headings[slot] else "")
		panel(x[take], y[take], ...)
	}
	invisible(given.values)
}
