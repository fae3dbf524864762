# Options: the default .Options and options(), which checks new values
# through the engine before they are stored.

.Options <- .Internal(default.options(), "s_default_options", T, 0)

options <- function(...)
{
	args <- list(...)
	current <- .Options
	if(length(args) == 0)
		return(current)
	# A list of settings, as options() gave them back: options(old).
	if(length(args) == 1 && is.null(names(args)) && is.list(args[[1]]))
		args <- args[[1]]
	if(is.null(names(args)))
		return(current[unlist(args)])
	if(length(problem <- .options.problem(args))) stop(problem)
	.Call("s_set_options", args)
	invisible(.set.options(args, checked = T))
}

# Sets the options of a named list, checked by the engine first (unless
# that was done), and gives their old values visibly, so that a function
# can put them back on exit without hiding the value of the line that
# called it.
.set.options <- function(args, checked = F)
{
	if(!checked) {
		if(length(problem <- .options.problem(args))) stop(problem)
		.Call("s_set_options", args)
	}
	current <- .Options
	old <- current[names(args)]
	for(name in names(args))
		current[[name]] <- args[[name]]
	.Internal(assign(".Options", current, 0), "S_assign", T, 0)
	old
}

# What is wrong with settings the engine would store as given (NULL when
# nothing): printing keeps 1 to 22 significant digits.
.options.problem <- function(args)
{
	digits <- args[["digits"]]
	if(is.null(digits)) return(NULL)
	d <- if(length(digits) == 1 && (is.numeric(digits) || is.logical(digits))) as.double(digits) else NA
	if(is.na(d) || d < 1 || d > 22)
		paste("invalid digits option (", paste(format(digits), collapse = ", "),
			"): must be one number from 1 to 22", sep = "")
}
