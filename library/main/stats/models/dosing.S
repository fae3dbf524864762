# One-compartment dosing models for nonlinear fits: the predicted
# concentration on each observation row of a dosing record, 0 on dose rows.
# Rows run in order; a subject starts wherever the identifier changes.

.dosing.columns <- function(args, what)
{
	n <- max(sapply(args, length))
	if(n < 1) stop("the dosing record has no rows")
	for(i in seq(along = args)) {
		a <- args[[i]]
		if(!is.numeric(a) && !is.logical(a))
			stop(paste("argument", names(args)[i], "must be numeric"))
		if(length(a) != n && length(a) != 1)
			stop(paste("argument", names(args)[i], "must have one value per row or a single value"))
	}
	unlist(lapply(args, function(a, n) rep(as.double(a), length = n), n = n))
}

.dosing.subject <- function(Subject)
	if(is.numeric(Subject)) Subject else match(as.character(Subject), unique(as.character(Subject)))

# Doses straight into the compartment, first-order elimination with
# clearance Cl from volume V; dose is NA on observation rows.
one.comp.first <- function(Subject, time, dose, V, Cl)
{
	data <- .dosing.columns(list(Subject = .dosing.subject(Subject), time = time, dose = dose, V = V,
		Cl = Cl))
	n <- length(data) %/% 5
	.C("nlme_one_comp_first", n, value = double(n), data, NAOK = T)$value
}

# First-order absorption at rate ka from a depot, elimination at rate ke;
# a dose with an interval tau (not NA) is given at steady state.  Rows
# whose conc is NA predict 0.
one.comp.open <- function(Subject, time, conc, dose, tau, V, ka, ke)
{
	data <- .dosing.columns(list(Subject = .dosing.subject(Subject), time = time, conc = conc,
		dose = dose, tau = tau, V = V, ka = ka, ke = ke))
	n <- length(data) %/% 8
	.C("nlme_one_comp_open", n, value = double(n), data, NAOK = T)$value
}
