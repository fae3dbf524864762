# Language objects: quoting, the parts of a function, converting to and
# testing for calls and names, calling a function on a list of arguments,
# catching a failing evaluation, and the saved warnings.

# The unevaluated argument.
quote <- function(expr)
.Internal(Quote(expr), "S_dummy", F, 36)

# A function object holds its formals (each tagged with the argument's
# name, its default or an empty argument) and, last, the body.  A
# character string names the function.  The function, or for anything
# else the message its caller stops with.
.function.object <- function(fun)
{
	if(is.character(fun) && length(fun) == 1) {
		name <- fun
		fun <- if(exists(name, inherits = T)) get(name, inherits = T)
		# An object of another mode may hide the function of that name.
		if(!is.function(fun))
			for(i in seq(along = search()))
				if(exists(name, where = i) && is.function(f <- get(name, where = i))) {
					fun <- f
					break
				}
		if(is.null(fun))
			return(paste("No function named \"", name, "\"", sep = ""))
	}
	if(is.function(fun))
		fun
	else paste("Not a function: an object of mode \"", mode(fun), "\"", sep = "")
}

body <- function(fun)
{
	fun <- .function.object(fun)
	if(!is.function(fun)) stop(fun)
	fun[[length(fun)]]
}

# The formals as a list named by the arguments; an argument without a
# default has an empty element.  NULL for a function without arguments.
formals <- function(fun)
{
	fun <- .function.object(fun)
	if(!is.function(fun)) stop(fun)
	n <- length(fun)
	if(n < 2)
		return(NULL)
	value <- as.list(fun)[ - n]
	value
}

# The function with its body replaced by NULL: printed, its argument list.
args <- function(name)
{
	fun <- .function.object(name)
	if(!is.function(fun)) stop(fun)
	value <- as.list(fun)
	value[length(value)] <- list(NULL)
	mode(value) <- "function"
	value
}

is.function <- function(x)
mode(x) == "function"

is.call <- function(x)
mode(x) == "call"

is.name <- function(x)
mode(x) == "name"

# A list whose first element is the function (a name or a function
# object) and whose others are the arguments, tagged by their names.
as.call <- function(x)
{
	if(is.call(x))
		return(x)
	if(!is.list(x) || length(x) == 0)
		stop(paste("Can't make a call from an object of mode \"", mode(x), "\"", sep = ""))
	mode(x) <- "call"
	x
}

as.name <- function(x)
{
	if(is.name(x))
		return(x)
	if(!is.character(x) || length(x) != 1 || is.na(x) || x == "")
		stop("as.name needs one non-empty character string")
	mode(x) <- "name"
	x
}

# Calls `what` (a function or the name of one) with the elements of the
# list `args` as its arguments, names as argument names, in the frame
# do.call was called from.
do.call <- function(what, args = list())
{
	if(is.character(what) && length(what) == 1)
		what <- as.name(what)
	else if(!is.function(what))
		stop("do.call needs a function or the name of one as its first argument")
	if(!is.list(args))
		stop("The arguments to do.call must be in a list")
	where <- sys.parent()
	eval(as.call(c(list(what), args)), where)
}

# The value of expr, shown or not as expr's own value would be; when its
# evaluation fails, an object of class "Error" holding the report, and the
# session goes on.  The report is printed unless silent is true, and then
# the value is invisible.  An error comes back to this frame through its
# restart mark and the body runs again, now with .try.silent set.
try <- function(expr, silent = F)
{
	restart(T, F, silent)
	if(!exists(".try.silent", frame = sys.nframe())) {
		.try.silent <- silent
		value <- eval(substitute(expr), sys.parent())
		visible <- .Internal(eval.visible(), "S_dummy", T, 40)
		.try.again(sys.nframe())
		if(visible) value else invisible(value)
	}
	else {
		.try.silent <- NA
		report <- .Call("s_get_last_message2", NULL, T, T)
		.try.again(sys.nframe())
		value <- structure(list(message = report), class = "Error")
		# A report already shown is not shown again by the top level.
		if(silent) value else invisible(value)
	}
}

# A frame's restart mark goes when a later frame returns, so a try that
# ends marks again the innermost earlier try still evaluating its
# expression (one whose .try.silent is not NA).  Not invisible(): that
# would hide the value of the try.
.try.again <- function(frame)
{
	f <- frame - 1
	while(f > 1) {
		if(exists(".try.silent", frame = f)) {
			silent <- get(".try.silent", frame = f)
			if(!is.na(silent)) {
				eval(call("restart", T, F, silent), f)
				return(f)
			}
		}
		f <- f - 1
	}
	0
}

print.Error <- function(x, ...)
{
	cat(x$message, "\n", sep = "")
	invisible(x)
}

# The components of an Error object (its message) by name: a class the
# engine does not know is not taken for a vector.
"$.Error" <- function(x, name)
{
	class(x) <- NULL
	x[[name]]
}

# The warnings filed as last.warning, when a task gave more of them than
# it shows (the engine files them there and prints only their count).
warnings <- function(...)
{
	if(!exists("last.warning", inherits = T))
		return(invisible())
	saved <- get("last.warning", inherits = T)
	if(length(saved) == 0)
		return(invisible())
	cat("Warning messages:\n")
	cat(paste(.Call("s_warn_format", saved), "\n", sep = ""), sep = "")
	invisible(saved)
}
