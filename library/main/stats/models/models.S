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
	# A fit read back in another session may no longer be a list by its
	# class, but it is recursive all the same.
	fit <- mode(object) == "list"
	if(is.null(f) && fit) f <- object$formula
	# A fit: its terms, else the formula of the call that made it.
	if(is.null(f) && fit && inherits(object$terms, "terms")) return(formula(object$terms))
	if(is.null(f) && fit && is.call(object$call) && !is.null(object$call$formula)) {
		f <- object$call$formula
		if(!inherits(f, "formula")) f <- eval(f, sys.parent())
	}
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
	nvar <- sum(!as.logical(unlist(lapply(vars, is.null))))
	vars <- vars[seq(length = nvar)]
	varnames <- as.character(sapply(vars, function(v) paste(deparse(v), collapse = "\n")))
	ord <- p2$order
	keep <- if(neg.out) ord > 0 else ord != 0
	if(p1$response > 0) keep[1] <- F
	which <- seq(along = ord)[keep]
	which <- which[order(abs(ord[which]))]
	# offset() terms are no terms of the model: the fit takes them from the
	# frame, and the "offset" attribute says which variables they are.
	offsets <- seq(length = nvar)[substring(varnames, 1, 7) == "offset("]
	if(length(offsets)) which <- which[is.na(match(p2$labels[which], varnames[offsets]))]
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
	if(length(offsets)) attr(t, "offset") <- offsets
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
	oldClass(t) <- c("terms", "formula")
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
	# A term taken away leaves the terms that remain, not the subtraction.
	if(.formula.has.minus(value[[length(value)]]) && is.null(attr(terms(value), "offset")))
		value <- .formula.from.terms(value)
	value
}

.formula.has.minus <- function(e)
{
	if(!is.call(e)) return(F)
	if(identical(e[[1]], as.name("-"))) return(T)
	for(k in seq(length = length(e) - 1)) if(.formula.has.minus(e[[k + 1]])) return(T)
	F
}

# The formula that states the expanded terms of f (which has no offset):
# its response, each term label and, without an intercept, - 1.
.formula.from.terms <- function(f)
{
	t <- terms(f)
	rhs <- attr(t, "term.labels")
	text <- if(length(rhs)) paste(rhs, collapse = " + ") else "1"
	if(attr(t, "intercept") == 0) text <- paste(text, "- 1")
	if(length(f) == 3) text <- paste(paste(deparse(f[[2]]), collapse = " "), "~", text)
	else text <- paste("~", text)
	value <- parse(text = text)[[1]]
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
	# The routine evaluates the variables and extras in the caller's frame
	# (or the data), skipping the first element of its extras list.
	user <- .model.user.frame()
	action <- .model.na.action(na.action, !missing(subset), user)
	.Internal(model.frame(formula, data, action, c(list(NULL), extras)), "model_frame", T, 0)
}

# The missing-value action the routine calls when the frame has missing
# values: first the checks whose errors name the user's call, then the
# action asked for (a function or its name).
.model.na.action <- function(action, subset, user)
{
	if(is.character(action) && length(action) == 1 && !is.na(action)) {
		f <- getFunction(action, mustFind = F)
		if(!is.null(f)) action <- f
	}
	if(!is.function(action)) return(action)
	eval(substitute(function(frame) .model.na.check(frame, ACTION, SUBSET, USER),
		list(ACTION = action, SUBSET = subset, USER = user)))
}

# Rows a subset asks for past the end of the data come into the frame as
# missing, and na.fail refuses missing values: both are said under the call
# in frame.
.model.na.check <- function(mf, action, subset, frame)
{
	stop.there <- function(message, frame) eval(call("stop", message), local = frame)
	# A row past the end has no name.
	rows <- attr(mf, "row.names")
	if(subset && any(is.na(rows) | rows == ""))
		stop.there("subset selects rows past the end of the data", frame)
	if(identical(action, na.fail)) {
		bad <- names(mf)[sapply(mf, function(v) any(is.na(v)))]
		stop.there(paste("missing values in ", paste(bad, collapse = ", "),
			": give na.action = na.omit to leave their rows out", sep = ""), frame)
	}
	action(mf)
}

# The frame of the call the user made that reached the model frame or
# matrix: the nearest caller that is no model.frame or model.matrix
# function, eval or helper (a name beginning with a full stop); the model
# function's own when it was called from the top level (also through try or
# source).
.model.user.frame <- function()
{
	calls <- sys.calls()
	outer <- length(calls) - 1
	for(frame in rev(seq(length = outer))) {
		if(frame <= 1) break
		f <- calls[[frame]][[1]]
		f <- if(is.name(f)) as.character(f) else ""
		if(substring(f, 1, 11) == "model.frame" || substring(f, 1, 12) == "model.matrix") outer <- frame
		else if(any(f == c("try", "source"))) break
		else if(f != "eval" && substring(f, 1, 1) != ".") return(frame)
	}
	outer
}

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

# The levels of n (levels, or their number); the contrast functions make a
# square matrix of them on the way.
.contrast.levels <- function(n)
{
	k <- if(length(n) <= 1 && is.numeric(n)) n else length(n)
	if(length(n) <= 1 && !(is.numeric(n) && length(n) == 1 && n > 1))
		.caller.stop(paste("contrasts not defined for", length(n) - 1, "degrees of freedom"))
	if(as.double(k) * k > .max.length("numeric"))
		.caller.stop(paste("the contrasts of ", k, " levels would take a ", k, " by ", k, " matrix, more than the ",
			.max.length("numeric"), " values a matrix can hold", sep = ""))
	if(length(n) <= 1) as.character(seq(length = n)) else as.character(n)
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
	# A model of no terms (y ~ 1, y ~ -1) is its intercept column alone,
	# which the compiled routine does not build.
	if(!length(attr(t, "term.labels"))) {
		rows <- attr(data, "row.names")
		intercept <- attr(t, "intercept") > 0
		labels <- if(intercept) "(Intercept)" else character(0)
		X <- matrix(1, length(rows), length(labels), dimnames = list(rows, labels))
		names(dimnames(X)) <- c("row.names", "")
		return(structure(X, formula = attr(t, "formula"), order = if(intercept) 0 else integer(0),
			term.labels = labels, assign = if(intercept) list("(Intercept)" = 1) else list(),
			contrasts = list(), class = c("model.matrix", "matrix")))
	}
	# The compiled routine codes the variables of a plain list, with the
	# contrast functions as function objects.
	frame <- .frame.list(data)
	for(v in dimnames(attr(t, "factors"))[[1]]) {
		x <- frame[[v]]
		if(!is.null(x) && (is.data.frame(x) || is.logical(x) || is.character(x) ||
			inherits(x, "AsIs") || inherits(x, "NewAsIs")))
			frame[[v]] <- .mm.prepare(x, v)
	}
	funs <- lapply(as.character(options("contrasts")[[1]]), .model.function)
	# Contrasts given by the name of their function, as the function (a
	# fit's own record of the columns of a matrix variable stays as it is).
	if(is.list(contrasts))
		for(k in seq(along = contrasts)) {
			c <- contrasts[[k]]
			f <- if(is.character(c) && length(c) == 1 && exists(c)) get(c)
			if(is.function(f)) contrasts[[k]] <- f
		}
	# Run in the frame of the user's call, so that its refusals (a matrix
	# too large, contrasts that cannot be made) name that call.
	eval(substitute(.Internal(model.matrix(TERMS, FRAME, FUNS, ROWS, INTERCEPT, CONTRASTS), "do_model_matrix",
		T, 0), list(TERMS = t, FRAME = frame, FUNS = funs, ROWS = attr(data, "row.names"),
		INTERCEPT = as.logical(attr(t, "intercept")), CONTRASTS = contrasts)), local = .model.user.frame())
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
