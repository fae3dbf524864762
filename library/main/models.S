# Model formulas and what is built from them: the formula object "~",
# terms objects (the two compiled passes of the expansion), update of
# formulas, model frames and their extractors, model matrices with the
# contrast functions, and the compiled term routines' S wrappers.

"~" <- function(...)
{
	f <- sys.call()
	class(f) <- "formula"
	f
}

formula <- function(object, ...)
UseMethod("formula")

formula.default <- function(object, ...)
{
	if(inherits(object, "formula") && !inherits(object, "terms"))
		return(object)
	f <- attr(object, "formula")
	if(is.null(f) && is.list(object)) f <- object$formula
	if(is.null(f)) {
		if(is.call(object) && identical(object[[1]], as.name("~"))) {
			class(object) <- "formula"
			return(object)
		}
		stop("no formula found in the object")
	}
	formula(f)
}

formula.formula <- function(object, ...)
object

formula.terms <- function(object, ...)
attr(object, "formula")

print.formula <- function(x, ...)
{
	print(unclass(x[1:length(x)]))
	invisible(x)
}

print.terms <- function(x, ...)
{
	print(formula(x))
	a <- attributes(x)
	print(a[c("factors", "order", "term.labels", "intercept", "response")])
	invisible(x)
}

# ---- terms ----------------------------------------------------------------------

terms <- function(x, ...)
UseMethod("terms")

terms.default <- function(x, ...)
{
	t <- attr(x, "terms")
	if(is.null(t) && is.list(x)) t <- x$terms
	if(is.null(t)) terms.formula(formula(x), ...)
	else t
}

terms.terms <- function(x, ...)
x

# The "." of a right side stands for the data's variables other than those
# of the left side.
.expand.dot <- function(f, names)
{
	dot <- as.name(".")
	lhs <- if(length(f) == 3) f[[2]] else NULL
	if(!.has.name(f[[length(f)]], dot)) return(f)
	used <- if(is.null(lhs)) character(0) else .names.in(lhs)
	names <- names[is.na(match(names, used))]
	if(!length(names)) return(f)
	sum <- as.name(names[1])
	for(n in names[-1])
		sum <- call("+", sum, as.name(n))
	.substitute.name(f, dot, sum)
}

.names.in <- function(e)
{
	if(is.name(e)) return(as.character(e))
	if(!is.call(e)) return(character(0))
	unlist(lapply(as.list(e)[-1], .names.in))
}

.has.name <- function(e, what)
{
	if(is.name(e)) return(identical(e, what))
	if(!is.call(e)) return(F)
	for(i in seq(along = e)[-1])
		if(.has.name(e[[i]], what)) return(T)
	F
}

.substitute.name <- function(e, what, by)
{
	if(is.name(e)) return(if(identical(e, what)) by else e)
	if(!is.call(e)) return(e)
	for(i in seq(along = e)[-1])
		if(!is.null(e[[i]])) e[[i]] <- .substitute.name(e[[i]], what, by)
	e
}

terms.formula <- function(x, specials = NULL, abb = NULL, data = NULL, neg.out = T)
{
	f <- unclass(x)
	attributes(f) <- NULL
	if(!is.null(abb)) f <- .C("un_abbrev", list(f), as.character(names(abb)),
			as.character(abb), as.integer(length(abb)))[[1]][[1]]
	if(!is.null(data) && length(names(data))) {
		f <- .expand.dot(f, names(data))
		if(!identical(f, unclass(x)[1:length(x)])) {
			x <- f
			class(x) <- "formula"
		}
	}
	p1 <- .C("terms_pass1", list(f), n = 1:1, nvar = 0:0, response = 0:0)
	nt <- p1$n
	nv <- p1$nvar
	termlist <- as.list(p1[[1]][[1]])
	specials <- as.character(specials)
	p2 <- .C("terms_pass2", termlist, nt, nv, factors = integer(nv * nt),
		in.marks = integer(nt), order = integer(nt), variables = vector("list", nv),
		labels = character(nt), intercept = 0:0, specials, length(specials),
		special = integer(nv), p1$response, as.integer(neg.out))
	vars <- p2$variables
	nvar <- sum(!sapply(vars, is.null))
	vars <- vars[seq(length = nvar)]
	varnames <- as.character(sapply(vars, function(v) paste(deparse(v), collapse = "\n")))
	ord <- p2$order
	keep <- if(neg.out) ord > 0 else ord != 0
	if(p1$response > 0) keep[1] <- F
	which <- seq(along = ord)[keep]
	which <- which[order(abs(ord[which]))]
	codes <- matrix(p2$factors, nv, nt)[seq(length = nvar), which, drop = F]
	labels <- p2$labels[which]
	if(length(which)) dimnames(codes) <- list(varnames, labels)
	else codes <- integer(0)
	t <- x
	attr(t, "variables") <- vars
	attr(t, "factors") <- codes
	attr(t, "order") <- ord[which]
	attr(t, "term.labels") <- labels
	attr(t, "intercept") <- p2$intercept
	attr(t, "response") <- if(p1$response > 0) 1:1 else 0:0
	if(length(specials)) {
		sp <- vector("list", length(specials))
		names(sp) <- specials
		for(i in seq(along = specials)) {
			at <- seq(length = nvar)[p2$special[seq(length = nvar)] == i]
			if(length(at)) sp[[i]] <- at
		}
		attr(t, "specials") <- sp
	}
	attr(t, "formula") <- x
	class(t) <- c("terms", "formula")
	t
}

# ---- update ---------------------------------------------------------------------

update <- function(object, ...)
UseMethod("update")

update.default <- function(object, formula, ..., evaluate = T)
{
	call <- object$call
	if(is.null(call)) stop("need an object with a call component")
	if(!missing(formula))
		call$formula <- update.formula(call$formula, formula)
	extras <- list(...)
	for(n in names(extras))
		call[[n]] <- extras[[n]]
	if(evaluate) eval(call, sys.parent(1)) else call
}

.parenthesised <- function(e)
{
	if(is.name(e) || !is.call(e)) return(e)
	p <- quote((x))
	p[[2]] <- e
	p
}

update.formula <- function(old, new, ...)
{
	old <- formula(old)
	new <- unclass(new)
	attributes(new) <- NULL
	old.lhs <- if(length(old) == 3) old[[2]] else NULL
	old.rhs <- old[[length(old)]]
	dot <- as.name(".")
	if(length(new) == 3) {
		lhs <- new[[2]]
		if(!is.null(old.lhs)) lhs <- .substitute.name(lhs, dot, old.lhs)
		rhs <- .substitute.name(new[[3]], dot, .parenthesised(old.rhs))
		value <- call("~", lhs, rhs)
	}
	else {
		rhs <- .substitute.name(new[[2]], dot, .parenthesised(old.rhs))
		value <- if(is.null(old.lhs)) call("~", rhs) else call("~", old.lhs, rhs)
	}
	class(value) <- "formula"
	value
}

# ---- model frames ---------------------------------------------------------------

model.frame <- function(formula, ...)
UseMethod("model.frame")

model.frame.model.frame <- function(formula, ...)
formula

model.frame.default <- function(formula, data = NULL, subset, na.action = na.fail, ...)
{
	if(!inherits(formula, "terms"))
		formula <- terms(formula, data = data)
	m <- match.call(expand.dots = F)
	extras <- m$...
	if(is.null(extras)) extras <- list()
	else if(is.call(extras)) extras <- as.list(extras)[-1]
	if(!missing(subset)) {
		extras <- c(extras, list(m$subset))
		names(extras)[length(extras)] <- "subset"
	}
	.model.frame(formula, data, na.action, extras, sys.parent(1))
}

# The frame's variables evaluated in the data (a data frame or list), in
# the frame of the caller, or in a frame given by its number.
.model.frame <- function(formula, data, na.action, extras, caller)
{
	vars <- attr(formula, "variables")
	if(is.null(vars)) stop("Invalid formula: no variables attribute")
	nv <- length(vars)
	labels <- as.character(sapply(vars, function(v) paste(deparse(v), collapse = "\n")))
	enames <- names(extras)
	if(length(extras)) {
		if(is.null(enames)) enames <- rep("", length(extras))
		for(i in seq(along = extras))
			if(enames[i] == "") stop(paste("Extra argument number", i, "has no name"))
		vars <- c(vars, as.list(extras))
		labels <- c(labels, paste("(", enames, ")", sep = ""))
	}
	listlike <- is.list(data) && length(data) >= 1
	where <- caller
	if(!listlike && !is.null(data) && length(data)) {
		where <- as.integer(data)
		if(is.na(where) || where < 1 || where > sys.nframe())
			stop(paste("Invalid frame number,", data))
	}
	old.style <- listlike && !is.null(oldClass(data))
	local <- if(listlike) .frame.list(data) else NULL
	frame <- vector("list", length(vars))
	for(k in seq(along = vars)) {
		v <- vars[[k]]
		value <- NULL
		if(listlike && is.name(v)) {
			name <- as.character(v)
			value <- if(old.style) {
				at <- match(name, names(data))
				if(is.na(at)) NULL else data[[at]]
			} else data[[name]]
		}
		if(is.null(value))
			value <- if(listlike) eval(v, local) else eval(v, where)
		if(!is.null(value)) frame[[k]] <- value
	}
	names(frame) <- labels
	rn <- if(listlike) attr(data, "row.names") else NULL
	if(!length(rn)) rn <- make.row.names(frame, rn)
	if(!is.na(match("subset", enames))) {
		at <- match("(subset)", names(frame))
		if(is.na(at)) stop("frame supposed to have \"(subset)\" variable")
		s <- frame[[at]]
		if(is.character(s)) s <- pmatch(s, rn)
		rn <- rn[s]
		if(length(rn) < 1) stop("Subset selects 0 rows")
		frame <- frame[-at]
		labels <- labels[-at]
		for(k in seq(along = frame)) {
			x <- frame[[k]]
			if(is.null(x)) next
			frame[[k]] <- if(length(dim(x))) x[s, , drop = F] else x[s]
		}
		names(frame) <- labels
	}
	n <- length(rn)
	missing.values <- F
	for(k in seq(along = frame)) {
		x <- frame[[k]]
		if(inherits(x, "NewAsIs")) x <- x[[1]]
		d <- dim(x)
		if(length(d)) {
			if(d[1] != n)
				stop(paste("No. of rows in ", labels[k], " (variable ", k, ") is ", d[1],
					" != length of others (", n, ")", sep = ""))
		}
		else if(length(x) != n)
			stop(paste("Length of ", labels[k], " (variable ", k, ") is ", length(x),
				" != length of others (", n, ")", sep = ""))
		if(!missing.values && (is.numeric(x) || is.logical(x) || is.complex(x) || is.factor(x)))
			missing.values <- any(is.na(x))
	}
	attr(frame, "row.names") <- rn
	attr(frame, "terms") <- formula
	class(frame) <- c("model.frame", "data.frame")
	if(missing.values) {
		if(is.character(na.action)) na.action <- .model.function(na.action)
		frame <- na.action(frame)
	}
	frame
}

# The components of list-like data as a plain list, for evaluating in.
.frame.list <- function(data)
{
	n <- names(data)
	value <- vector("list", length(data))
	for(i in seq(along = value))
		if(!is.null(data[[i]])) value[[i]] <- data[[i]]
	names(value) <- n
	value
}

model.extract <- function(frame, component)
{
	component <- as.character(substitute(component))
	if(component == "response") return(model.response(frame))
	frame[[paste("(", component, ")", sep = "")]]
}

model.response <- function(data, type = "any")
{
	t <- attr(data, "terms")
	if(is.null(t) || !attr(t, "response")) return(NULL)
	v <- data[[1]]
	if(type == "numeric" && !is.numeric(v)) stop("response is not numeric")
	if(is.null(dim(v))) names(v) <- attr(data, "row.names")
	v
}

model.weights <- function(x)
x[["(weights)"]]

model.offset <- function(x)
{
	offsets <- NULL
	nms <- names(x)
	for(k in seq(along = nms))
		if(substring(nms[k], 1, 7) == "offset(")
			offsets <- if(is.null(offsets)) x[[k]] else offsets + x[[k]]
	o <- x[["(offset)"]]
	if(!is.null(o)) offsets <- if(is.null(offsets)) o else offsets + o
	offsets
}

offset <- function(x)
x

# ---- contrasts ------------------------------------------------------------------

.contrast.levels <- function(n)
{
	if(length(n) <= 1) {
		if(is.numeric(n) && length(n) == 1 && n > 1) as.character(seq(length = n))
		else stop(paste("contrasts not defined for", length(n) - 1, "degrees of freedom"))
	}
	else as.character(n)
}

.identity.contrast <- function(levels)
{
	n <- length(levels)
	m <- diag(n)
	dimnames(m) <- list(levels, levels)
	m
}

contr.helmert <- function(n, contrasts = T)
{
	levels <- .contrast.levels(n)
	k <- length(levels)
	if(!contrasts) return(.identity.contrast(levels))
	m <- matrix(0, k, k - 1)
	for(j in seq(length = k - 1)) {
		m[seq(length = j), j] <- -1
		m[j + 1, j] <- j
	}
	dimnames(m) <- list(levels, NULL)
	m
}

contr.treatment <- function(n, contrasts = T)
{
	levels <- .contrast.levels(n)
	m <- .identity.contrast(levels)
	if(contrasts) m <- m[, -1, drop = F]
	m
}

contr.sum <- function(n, contrasts = T)
{
	levels <- .contrast.levels(n)
	k <- length(levels)
	if(!contrasts) return(.identity.contrast(levels))
	m <- rbind(diag(k - 1), rep(-1, k - 1))
	dimnames(m) <- list(levels, NULL)
	m
}

contr.poly <- function(n, scores = NULL, contrasts = T)
{
	# The model matrix calls every contrast function with the levels and TRUE.
	if(is.logical(scores) && length(scores) == 1) {
		contrasts <- scores
		scores <- NULL
	}
	levels <- .contrast.levels(n)
	k <- length(levels)
	if(!contrasts) return(.identity.contrast(levels))
	if(is.null(scores)) scores <- seq(length = k)
	if(length(scores) != k) stop("scores argument is of the wrong length")
	m <- unclass(poly(as.double(scores), k - 1))
	attributes(m) <- NULL
	m <- matrix(m, k, k - 1)
	cn <- c(".L", ".Q", ".C", paste("^", seq(length = max(k - 1, 4))[-(1:3)], sep = ""))
	dimnames(m) <- list(levels, cn[seq(length = k - 1)])
	m
}

contrasts <- function(x, contrasts = T)
{
	if(!is.factor(x)) stop("contrasts apply only to factors")
	levels <- levels(x)
	if(!contrasts) return(.identity.contrast(levels))
	cm <- attr(x, "contrasts")
	if(is.null(cm)) {
		fun <- options("contrasts")[[1]][if(is.ordered(x)) 2 else 1]
		cm <- .model.function(fun)(levels, T)
	}
	else if(is.character(cm) || is.function(cm)) {
		if(is.character(cm)) cm <- .model.function(cm)
		cm <- cm(levels, T)
	}
	if(is.null(dimnames(cm)[[1]]) || length(dimnames(cm)[[1]]) != length(levels))
		dimnames(cm) <- list(levels, dimnames(cm)[[2]])
	cm
}

"contrasts<-" <- function(x, how.many, value)
{
	if(!is.factor(x)) stop("contrasts apply only to factors")
	if(is.function(value)) value <- value(levels(x), T)
	else if(is.character(value) && length(value) == 1)
		value <- .model.function(value)(levels(x), T)
	if(!missing(how.many)) value <- value[, seq(length = how.many), drop = F]
	attr(x, "contrasts") <- value
	x
}

C <- function(object, contr, how.many)
{
	if(!is.factor(object)) object <- factor(object)
	if(missing(contr)) contr <- options("contrasts")[[1]][if(is.ordered(object)) 2 else 1]
	if(is.character(contr) || is.function(contr)) {
		if(is.character(contr)) contr <- .model.function(contr)
		contr <- contr(levels(object), T)
	}
	if(!missing(how.many)) contr <- contr[, seq(length = how.many), drop = F]
	attr(object, "contrasts") <- contr
	object
}

# ---- model matrices -------------------------------------------------------------

model.matrix <- function(object, ...)
UseMethod("model.matrix")

model.matrix.default <- function(object, data = NULL, contrasts = NULL)
{
	t <- terms(object)
	if(!inherits(data, "model.frame")) {
		data <- if(inherits(object, "model.frame")) object
			else model.frame(t, data = if(is.null(data)) sys.parent(1) else data,
				na.action = function(x) x)
	}
	if(!is.null(contrasts) && !is.list(contrasts))
		stop(paste("contrasts argument must be a list (found \"", mode(contrasts), "\")", sep = ""))
	.model.matrix(t, data, options("contrasts")[[1]], attr(data, "row.names"),
		as.logical(attr(t, "intercept")), contrasts)
}

# Nested functions see only their own frame and the databases, so the
# coding helpers take the frame, the record and the first-factor flag as
# arguments and give the changed record and flag back.
.mm.column.labels <- function(names, k, v)
{
	if(k < 1) return(character(0))
	if(k == 1) return(v)
	prefix <- v
	if(v == "" || (length(names) && substring(names[1], 1, nchar(v) + 1) == paste(v, "1", sep = "")))
		prefix <- ""
	if(length(names)) paste(prefix, names, sep = "")
	else paste(v, seq(length = k), sep = "")
}

.mm.record <- function(record, name, element, replace = T)
{
	at <- match(name, names(record))
	if(!is.na(at) && !replace) return(record)
	if(is.na(at)) {
		at <- length(record) + 1
		record[[at]] <- element
		names(record)[at] <- name
	}
	else record[[at]] <- element
	record
}

# The contrasts of a factor, or NULL for coding by indicator columns.
.mm.contrasts <- function(value, name, use.contrasts, contr.funs, record, first.factor)
{
	own <- attr(value, "contrasts")
	if(!use.contrasts || (!first.factor && is.null(own))) return(NULL)
	if(length(contr.funs) < 2)
		stop("There must be 2 functions named by options(\"contrasts\"), one for factors and one for ordered factors")
	levels <- levels(value)
	source <- record[[name]]
	if(is.null(source) || is.character(source)) source <- own
	if(is.null(source)) source <- .model.function(contr.funs[if(is.ordered(value)) 2 else 1])
	if(is.character(source) && length(source) == 1) source <- .model.function(source)
	cm <- if(is.function(source)) source(levels, T) else source
	d <- dim(cm)
	if(is.null(d)) stop("Contrasts have no dimension attribute")
	if(length(d) != 2) stop(paste("Contrasts are a ", length(d), "-way array, should be a matrix", sep = ""))
	cm
}

# A variable as the model matrix sees it: data frames as matrices, logical
# and character values as factors.
.mm.prepare <- function(value, name)
{
	if(inherits(value, "AsIs")) value <- unclass(value)
	if(inherits(value, "NewAsIs")) value <- value[[1]]
	if(is.data.frame(value)) {
		value <- as.matrix(value)
		if(!is.numeric(value))
			stop(paste("Invalid data frame as variable \"", name, "\": not all numeric", sep = ""))
	}
	if(is.logical(value) || is.character(value)) value <- factor(value)
	value
}

# The block of one variable: list(x, labels, record, first.factor).
.mm.code <- function(value, name, use.contrasts, contr.funs, record, first.factor)
{
	if(is.null(value) || !length(value)) stop(paste("No data for variable \"", name, "\"", sep = ""))
	value <- .mm.prepare(value, name)
	if(is.factor(value)) {
		levels <- levels(value)
		if(is.null(levels)) stop("missing levels attribute in factor")
		codes <- as.integer(unclass(value))
		nl <- length(levels)
		if(any(!is.na(codes) & (codes < 1 | codes > nl)))
			stop(paste("Factor \"", name, "\" has codes outside 1 to ", nl, sep = ""))
		cm <- .mm.contrasts(value, name, use.contrasts, contr.funs, record, first.factor)
		if(!is.null(cm)) {
			lab <- .mm.column.labels(dimnames(cm)[[2]], dim(cm)[2], name)
			record <- .mm.record(record, name, cm)
			x <- matrix(as.double(cm), dim(cm)[1])[codes, , drop = F]
		}
		else {
			lab <- .mm.column.labels(levels, nl, name)
			record <- .mm.record(record, name, lab, replace = F)
			x <- diag(nl)[codes, , drop = F]
		}
		return(list(x = x, labels = lab, record = record, first.factor = T))
	}
	d <- dim(value)
	if(length(d) == 2) {
		lab <- .mm.column.labels(dimnames(value)[[2]], d[2], name)
		x <- matrix(as.double(value), d[1], d[2])
		return(list(x = x, labels = lab, record = .mm.record(record, name, lab), first.factor = first.factor))
	}
	if(!is.numeric(value))
		stop(paste("Invalid class for model term (\"", class(value)[1], "\")", sep = ""))
	list(x = matrix(as.double(value), ncol = 1), labels = name, record = record, first.factor = first.factor)
}

# The predicted width of an interaction, refused before it is built when
# the matrix could not be held.
.mm.width <- function(col, vnames, frame, contr.funs, record, first.factor, n, label)
{
	w <- 1
	for(v in seq(along = col)[col > 0]) {
		value <- frame[[vnames[v]]]
		if(is.null(value)) stop(paste("No data for variable", v, "in terms"))
		value <- .mm.prepare(value, vnames[v])
		if(is.factor(value)) {
			nl <- length(levels(value))
			k <- if(!first.factor && is.null(attr(value, "contrasts"))) nl
				else if(col[v] == 1) max(1, dim(.mm.contrasts(value, vnames[v], T, contr.funs, record, T))[2])
				else nl
			first.factor <- T
		}
		else if(length(dim(value)) == 2) k <- dim(value)[2]
		else k <- 1
		w <- w * k
	}
	if(as.double(w) * n > 2147483647)
		stop(paste("Interaction ", label, " would have ", w, " columns of ", n,
			" rows: too large", sep = ""))
	w
}

.model.matrix <- function(t, frame, contr.funs, rows, intercept, contrasts)
{
	rows <- as.character(rows)
	if(length(rows) < 1) stop("row.names() not defined")
	n <- length(rows)
	factors <- attr(t, "factors")
	vnames <- dimnames(factors)[[1]]
	nterms <- if(length(dim(factors)) == 2) dim(factors)[2] else 0
	ord <- attr(t, "order")
	labels <- attr(t, "term.labels")
	if(length(ord) < nterms || length(labels) < nterms)
		stop("Invalid terms object: \"order\" or \"term.labels\" shorter than the terms")
	record <- if(is.null(contrasts)) list() else contrasts
	first.factor <- intercept
	blocks <- vector("list", nterms + 1)
	sizes <- integer(nterms + 1)
	if(intercept) {
		blocks[[1]] <- list(x = matrix(1, n, 1), labels = "(Intercept)")
		sizes[1] <- 1
	}
	short <- 0
	for(j in seq(length = nterms)) {
		col <- factors[, j]
		if(ord[j] < 2) {
			v <- seq(along = col)[col > 0]
			if(!length(v)) next
			b <- .mm.code(frame[[vnames[v[1]]]], vnames[v[1]], col[v[1]] == 1, contr.funs,
				record, first.factor)
			record <- b$record
			first.factor <- b$first.factor
		}
		else {
			predicted <- .mm.width(col, vnames, frame, contr.funs, record, first.factor, n, labels[j])
			remaining <- col
			b <- NULL
			for(step in seq(along = col)) {
				if(!any(remaining > 0)) break
				fit <- if(j > 1) .C("good_fit", as.integer(factors[, 1:(j - 1)]), n = as.integer(j - 1),
						as.integer(remaining), as.integer(ord[1:(j - 1)]), length(col))$n else 0
				if(fit > 0) {
					piece <- blocks[[fit + 1]]
					if(short == fit + 1) piece <- list(x = piece$x[, -ncol(piece$x), drop = F],
						labels = piece$labels[-length(piece$labels)])
					remaining[factors[, fit] > 0] <- 0
				}
				else {
					v <- seq(along = remaining)[remaining > 0][1]
					piece <- .mm.code(frame[[vnames[v]]], vnames[v], remaining[v] == 1, contr.funs,
						record, first.factor)
					record <- piece$record
					first.factor <- piece$first.factor
					remaining[v] <- 0
				}
				if(is.null(b)) b <- piece
				else {
					p <- ncol(b$x)
					q <- ncol(piece$x)
					if(p * q > predicted)
						stop(paste("Internal error: predicted ", predicted, " columns for ",
							labels[j], ", but need at least ", p * q, sep = ""))
					# the piece's columns outermost: column j p + i is
					# previous column i times piece column j
					b <- list(x = .Call("S_ColumnProds", piece$x, b$x, 0:0),
						labels = paste(rep(b$labels, q), rep(piece$labels, rep(p, q)), sep = ""))
				}
			}
			if(any(remaining > 0)) stop(paste("Internal error: didn't complete term", labels[j]))
		}
		k <- ncol(b$x)
		if(k == 1) b$labels <- labels[j]
		if(!intercept && !short && k > 1) short <- j + 1
		blocks[[j + 1]] <- list(x = b$x, labels = b$labels)
		sizes[j + 1] <- k
	}
	used <- sizes > 0
	x <- matrix(unlist(lapply(blocks[used], function(b) b$x)), n, sum(sizes))
	dimnames(x) <- list(rows, unlist(lapply(blocks[used], function(b) b$labels)))
	all.labels <- c("(Intercept)", labels)
	all.order <- c(0:0, as.integer(ord))
	if(!intercept) {
		all.labels <- all.labels[-1]
		all.order <- all.order[-1]
		sizes <- sizes[-1]
	}
	ends <- cumsum(sizes)
	assign <- vector("list", length(sizes))
	for(i in seq(along = sizes))
		if(sizes[i] > 0) assign[[i]] <- seq(ends[i] - sizes[i] + 1, ends[i])
	names(assign) <- all.labels
	attr(x, "formula") <- attr(t, "formula")
	attr(x, "order") <- all.order
	attr(x, "term.labels") <- all.labels
	attr(x, "assign") <- assign
	attr(x, "contrasts") <- record
	class(x) <- c("model.matrix", "matrix")
	x
}

print.model.matrix <- function(x, ...)
{
	y <- unclass(x)
	attributes(y) <- attributes(y)[c("dim", "dimnames")]
	print(y, ...)
	invisible(x)
}

# ---- term routines --------------------------------------------------------------

bit.generate <- function(nfactors, order, capacity = 2^min(nfactors, 26) - 1)
{
	r <- .C("bit_generate", patterns = integer(capacity), count = as.integer(capacity),
		as.integer(nfactors), as.integer(order))
	r$patterns[seq(length = r$count)]
}

bit.xpd <- function(terms, nbits)
{
	n <- length(terms)
	r <- .C("bit_xpd", as.integer(terms), n, positions = integer(nbits * n), as.integer(nbits))$positions
	matrix(r, nbits, n)
}

ems.coef <- function(terms, weights)
{
	n <- length(terms)
	if(length(weights) != n) stop("need one weight per term")
	.C("ems_coef", coef = matrix(0, n + 1, n + 1), as.integer(terms), as.double(weights), n)$coef
}

# The function a contrast or missing-value action names.
.model.function <- function(name)
{
	f <- get(name)
	if(!is.function(f)) stop(paste("\"", name, "\" is not a function", sep = ""))
	f
}
