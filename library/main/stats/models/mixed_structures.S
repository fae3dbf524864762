# Within-cluster correlation structures and variance functions of the
# mixed-effects fits: lme(..., correlation = corAR1(form = ~ time)) and
# lme(..., weights = varIdent(form = ~ 1 | s)), and the same for nlme.
#
# A correlation structure names one of the serial structures of lme, its
# starting value and the times (form = ~ t, or ~ t | g with g the
# cluster; ~ 1 takes the rows' order within the cluster).  A variance
# function gives each row's standard deviation as sigma times a multiplier
# delta_k from a covariate or a stratum; its parameters, if any, are
# estimated with the others.

# Stops in the frame of the nearest call of a function the user calls
# (lme, nlme, the constructors of this file), so that the message names it.
.mixed.stop <- function(message)
{
	entries <- c("lme", "nlme", "corAR1", "corCAR1", "corCompSymm", "corARMA", "varPower", "varExp")
	calls <- sys.calls()
	frame <- length(calls) - 1
	while(frame > 1 && !is.element(as.character(calls[[frame]][[1]])[1], entries)) frame <- frame - 1
	if(frame < 1 || !is.element(as.character(calls[[frame]][[1]])[1], entries)) stop(message)
	eval(call("stop", message), local = frame)
}

.corStruct <- function(structure, value, form, what)
{
	if(!inherits(form, "formula") || length(form) != 2)
		.mixed.stop(paste("form of", what, "must be a one-sided formula such as ~ time"))
	if(!is.numeric(value) || any(is.na(value)))
		.mixed.stop(paste("value of", what, "must be numbers"))
	structure(list(structure = structure, value = as.double(value), form = form),
		class = c(what, "corStruct"))
}

corAR1 <- function(value = 0, form = ~ 1) .corStruct("ar1", value, form, "corAR1")
corCAR1 <- function(value = 0.2, form = ~ 1) .corStruct("car1", value, form, "corCAR1")
corCompSymm <- function(value = 0, form = ~ 1) .corStruct("compsymm", value, form, "corCompSymm")

corARMA <- function(value, form = ~ 1, p = 0, q = 0)
{
	kind <- paste(p, q)
	structure <- switch(kind, "1 0" = "ar1", "2 0" = "ar2", "0 1" = "ma1", "0 2" = "ma2", "1 1" = "arma11", "")
	if(structure == "") stop("corARMA fits the orders (p, q) = (1, 0), (2, 0), (0, 1), (0, 2) and (1, 1)")
	if(missing(value)) value <- double(p + q)
	if(length(value) != p + q) stop(paste("value of corARMA must have p + q =", p + q, "numbers"))
	.corStruct(structure, value, form, "corARMA")
}

# The serial structures: the routine's code and its count of parameters.
.serial.code <- function(structure)
switch(structure, identity = 0, ar1 = 1, car1 = 2, compsymm = 3, ma1 = 4, ma2 = 5, ar2 = 6, arma11 = 7)
.serial.npar <- function(structure)
switch(structure, identity = 0, ar1 = 1, car1 = 1, compsymm = 1, ma1 = 1, 2)

# The unconstrained parameters whose natural values are value (the
# inverses of the serial routines' maps; compsymm's lower bound depends on
# the largest cluster nmax).
.serial.start <- function(structure, value, nmax)
{
	n <- .serial.npar(structure)
	if(length(value) == 0) return(double(n))
	if(length(value) != n) .mixed.stop(paste("the", structure, "correlation takes", n, "values"))
	lo <- if(structure == "compsymm") -1 / max(nmax - 1, 1) else if(structure == "car1") 0 else -1
	inside <- function(v, lo) all(v > lo & v < 1)
	pair <- function(a, b) log((1 - b + a) / (1 - b - a))
	ok <- switch(structure, ar2 = , ma2 = abs(value[2]) < 1 && abs(value[1]) < 1 - value[2], inside(value, lo))
	if(!ok) .mixed.stop(paste("the starting value of the", structure, "correlation is outside its range"))
	switch(structure,
		car1 = log(value / (1 - value)),
		compsymm = log((value - lo) / (1 - value)),
		ar2 = , ma2 = c(pair(value[1], value[2]), log((1 + value[2]) / (1 - value[2]))),
		log((1 + value) / (1 - value)))
}

# A correlation structure read against the cluster expression cr: the
# structure, its start value and the times expression (NULL for the rows'
# order).
.cor.terms <- function(correlation, cr)
{
	if(!inherits(correlation, "corStruct"))
		.mixed.stop("correlation must be a correlation structure such as corAR1()")
	rhs <- correlation$form[[2]]
	if(is.call(rhs) && identical(rhs[[1]], as.name("|"))) {
		if(deparse(rhs[[3]]) != deparse(cr))
			.mixed.stop(paste("correlation groups by", deparse(rhs[[3]]), "but the clusters are", deparse(cr)))
		rhs <- rhs[[2]]
	}
	list(structure = correlation$structure, value = correlation$value,
		times = if(identical(rhs, 1)) NULL else rhs, what = "the times of correlation")
}

# The times of the serial structure for the rows in cluster order (ord),
# from the variable tv (NULL for the rows' order within the cluster),
# which the messages call what.
.serial.times <- function(tv, ord, codes, sizes, what)
{
	if(is.null(tv)) return(as.double(unlist(lapply(sizes, seq)) - 1))
	tv <- as.double(tv)[ord]
	if(any(is.na(tv))) .mixed.stop(paste(what, "has missing values"))
	if(any(diff(tv)[diff(codes) == 0] <= 0)) .mixed.stop(paste(what, "must increase within each cluster"))
	tv
}

varFixed <- function(value = ~ 1)
{
	if(!inherits(value, "formula") || length(value) != 2 || identical(value[[2]], 1))
		stop("varFixed needs a one-sided formula ~ v of the variance covariate")
	structure(list(kind = "fixed", value = double(0), form = value), class = c("varFixed", "varFunc"))
}

varIdent <- function(value = numeric(0), form = ~ 1)
{
	rhs <- if(inherits(form, "formula") && length(form) == 2) form[[2]]
	if(!is.call(rhs) || !identical(rhs[[1]], as.name("|")))
		stop("varIdent needs the strata as form = ~ 1 | s")
	if(!is.numeric(value) || any(is.na(value)) || any(value <= 0))
		stop("value of varIdent must be positive ratios of standard deviations")
	structure(list(kind = "ident", value = value, form = form), class = c("varIdent", "varFunc"))
}

.varCovariate <- function(kind, what, value, form)
{
	if(is.null(form) || !inherits(form, "formula") || length(form) != 2 || identical(form[[2]], 1))
		.mixed.stop(paste(what, "needs the covariate as form = ~ v"))
	if(!is.numeric(value) || length(value) != 1 || is.na(value))
		.mixed.stop(paste("value of", what, "must be one number"))
	structure(list(kind = kind, value = as.double(value), form = form), class = c(what, "varFunc"))
}

varPower <- function(value = 0, form = NULL) .varCovariate("power", "varPower", value, form)
varExp <- function(value = 0, form = NULL) .varCovariate("exp", "varExp", value, form)

# The variables a variance function reads.
.var.exprs <- function(weights)
{
	rhs <- weights$form[[2]]
	if(is.call(rhs) && identical(rhs[[1]], as.name("|"))) list(rhs[[3]]) else list(rhs)
}

# A variance function set up on the rows of the model frame mf in the
# order ord: its kind, count of parameters, their start and names, and
# what .var.weights needs.
.var.setup <- function(weights, mf, ord)
{
	if(!inherits(weights, "varFunc"))
		.mixed.stop("weights must be a variance function such as varIdent(form = ~ 1 | s)")
	v <- mf[[deparse(.var.exprs(weights)[[1]])]]
	if(length(v) != length(ord)) .mixed.stop("the variance covariate must give one value per observation")
	v <- v[ord]
	if(any(is.na(v))) .mixed.stop("the variance covariate has missing values")
	kind <- weights$kind
	if(kind == "fixed") {
		v <- as.double(v)
		if(any(v <= 0)) .mixed.stop("the variance covariate of varFixed must be positive")
		return(list(kind = kind, nw = 0, start = double(0), names = character(0), scale = "identity",
			v = -0.5 * log(v)))
	}
	if(kind == "ident") {
		s <- factor(v)
		lev <- levels(s)
		if(length(lev) < 2) .mixed.stop("varIdent needs at least two strata")
		start <- double(length(lev) - 1)
		names(start) <- lev[-1]
		val <- weights$value
		if(length(val)) {
			if(is.null(names(val))) {
				if(length(val) != length(start)) .mixed.stop(paste("varIdent takes", length(start), "ratios"))
				names(val) <- names(start)
			}
			if(!all(is.element(names(val), names(start))))
				.mixed.stop("varIdent's ratios must be named by strata other than the first")
			start[names(val)] <- log(val)
		}
		return(list(kind = kind, nw = length(start), start = start, names = names(start), scale = "exp",
			v = as.integer(s)))
	}
	v <- as.double(v)
	if(kind == "power") {
		if(any(v == 0)) .mixed.stop("the variance covariate of varPower must not be 0")
		v <- log(abs(v))
	}
	list(kind = kind, nw = 1, start = weights$value, names = kind, scale = "identity", v = v)
}

# The weights 1 / delta_k of the rows for the variance function vs (from
# .var.setup) at its parameters par; NULL where a multiplier is not
# finite and positive.
.var.weights <- function(vs, par)
{
	w <- switch(vs$kind, fixed = exp(vs$v), ident = exp(-c(0, par)[vs$v]), exp(-par * vs$v))
	if(all(is.finite(w) & w > 0)) w
}

# The serial structure scor (from .cor.terms) and the variance function
# of a fit, set up on the rows of the model frame mf in cluster order ord:
# what .lme.reduce needs besides the data, with the start of their
# parameters, the serial structure's first.
.mixed.structures <- function(scor, weights, mf, ord, codes, seq.g)
{
	tv <- if(!is.null(scor$times)) mf[[deparse(scor$times)]]
	vs <- if(!is.null(weights)) .var.setup(weights, mf, ord)
	times <- .serial.times(tv, ord, codes, seq.g$sizes, scor$what)
	start <- c(.serial.start(scor$structure, scor$value, seq.g$maxsize), vs$start)
	list(times = times, sizes = seq.g$sizes, offsets = seq.g$offsets, nmax = seq.g$maxsize,
		code = as.integer(.serial.code(scor$structure)), ns = .serial.npar(scor$structure),
		nw = if(is.null(vs)) 0 else vs$nw, weights = vs, start = start)
}

# The variance function's parameters as a fit reports them: ratios of
# standard deviations for varIdent, the power or rate for the others.
.var.natural <- function(par, sdata)
{
	if(length(par) == 0) return(NULL)
	value <- if(sdata$weights$scale == "exp") exp(par) else par
	names(value) <- sdata$weights$names
	value
}
