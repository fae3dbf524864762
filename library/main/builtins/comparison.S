# all.equal: whether two objects are the same up to a numeric tolerance,
# with the differences described for the user when they are not (TRUE, or
# a character vector of messages).

all.equal <- function(target, current, tolerance = 1.5e-8, scale = NULL,
	check.attributes = T, ...)
{
	msg <- if(check.attributes) .attributes.equal(target, current, tolerance, scale)
	mt <- mode(target)
	mc <- mode(current)
	if(mt != mc)
		return(c(msg, paste("Modes: ", mt, ", ", mc, sep = ""),
			paste("target is ", mt, ", current is ", mc, sep = "")))
	values <- switch(mt,
		numeric = , complex = .numbers.equal(target, current, tolerance, scale),
		logical = , character = .elements.equal(target, current, mt),
		list = .components.equal(target, current, tolerance, scale, check.attributes),
		if(!identical(target, current)) {
			if(!identical(deparse(target), deparse(current)))
				"target, current do not match when deparsed"
		})
	msg <- c(msg, values)
	if(length(msg)) msg else T
}

# The names, then every other attribute as a list sorted by name.
.attributes.equal <- function(target, current, tolerance, scale)
{
	msg <- NULL
	nt <- names(target)
	nc <- names(current)
	if(length(nt) && length(nc)) {
		r <- .elements.equal(nt, nc, "character")
		if(length(r)) msg <- paste("Names:", r)
	}
	else if(length(nt)) msg <- "names for target but not for current"
	else if(length(nc)) msg <- "names for current but not for target"
	at <- .other.attributes(target)
	ac <- .other.attributes(current)
	if(length(at) || length(ac)) {
		r <- all.equal(at, ac, tolerance = tolerance, scale = scale)
		if(!identical(r, T)) msg <- c(msg, paste("Attributes: <", r, ">"))
	}
	msg
}

.other.attributes <- function(x)
{
	a <- attributes(x)
	a <- a[is.na(match(names(a), "names"))]
	if(length(a)) a[sort.list(names(a))] else list()
}

# Numbers: the NA's must be at the same places; the others are compared by
# their mean difference over the elements that differ, relative to the
# target's mean size unless that is about zero (or a scale is given).
.numbers.equal <- function(target, current, tolerance, scale)
{
	target <- as.vector(target)
	current <- as.vector(current)
	lt <- length(target)
	lc <- length(current)
	if(lt != lc) return(paste("Numeric: lengths (", lt, ", ", lc, ") differ", sep = ""))
	out <- is.na(target)
	if(any(out != is.na(current)))
		return(paste("'is.NA' value mismatch:", sum(is.na(current)), "in current",
			sum(out), "in target"))
	out <- out | target == current
	if(all(out)) return(NULL)
	target <- target[!out]
	current <- current[!out]
	xy <- sum(abs(target - current)) / length(target)
	if(is.null(scale)) {
		xn <- sum(abs(target)) / length(target)
		if(!is.na(xn) && xn < Inf && xn > tolerance) {
			xy <- xy / xn
			what <- "relative"
		}
		else what <- "absolute"
	}
	else {
		xy <- xy / scale
		what <- if(all(abs(scale - 1) < 1e-7)) "absolute" else "scaled"
	}
	if(is.na(xy) || xy > tolerance) paste("Mean", what, "difference:", format(xy))
}

# Strings and logical values must match exactly; the count of those that
# do not is the message.
.elements.equal <- function(target, current, mode)
{
	target <- as.vector(target)
	current <- as.vector(current)
	lt <- length(target)
	lc <- length(current)
	m <- min(lt, lc)
	msg <- if(lt != lc)
		paste("Lengths (", lt, ", ", lc, ") differ (comparison on first ", m,
			" components)", sep = "")
	at <- seq(length = m)
	target <- target[at]
	current <- current[at]
	differ <- if(mode == "logical" || mode == "character") is.na(target) != is.na(current) |
			(!is.na(target) & !is.na(current) & target != current)
		else target != current
	k <- sum(differ)
	if(k > 0) msg <- c(msg, paste(k, if(mode == "character") "string" else "element",
		if(k == 1) "mismatch" else "mismatches"))
	msg
}

# Lists component by component, each message headed by the component's
# name or number.
.components.equal <- function(target, current, tolerance, scale, check.attributes)
{
	lt <- length(target)
	lc <- length(current)
	m <- min(lt, lc)
	msg <- if(lt != lc) paste("Length mismatch: comparison on first", m, "components")
	labels <- names(target)
	for(i in seq(length = m)) {
		r <- all.equal(target[[i]], current[[i]], tolerance = tolerance, scale = scale,
			check.attributes = check.attributes)
		if(identical(r, T)) next
		label <- if(length(labels) && labels[i] != "") paste("\"", labels[i], "\"", sep = "")
			else i
		msg <- c(msg, paste("Component ", label, ": ", r, sep = ""))
	}
	msg
}
