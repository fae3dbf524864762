# Evaluation: the functions that reach into the evaluator itself.

eval <- function(expression, local = T, parent = NULL)
.Internal(eval(expression, local, parent), "S_dummy", T, 26)

Quote <- function(expr)
.Internal(Quote(expr), "S_dummy", F, 36)

missing <- function(x)
.Internal(missing(x), "S_dummy", F, 14)

on.exit <- function(expression, add = F)
.Internal(on.exit(expression, add), "S_dummy", F, 20)

stop <- function(message = "")
.Internal(stop(message), "S_dummy", T, 11)

warning <- function(message = "")
.Internal(warning(message), "S_dummy", T, 10)

"&&" <- function(e1, e2)
.Internal(e1 && e2, "S_dummy", F, 27)

"||" <- function(e1, e2)
.Internal(e1 || e2, "S_dummy", F, 28)

switch <- function(EXPR, ...)
.Internal(switch(EXPR, ...), "S_switch", T, 0)

parse <- function(file = "", n = NULL, text = NULL, prompt = NULL)
{
	if(missing(text)) source <- file
	else source <- .Internal(textConnection(text), "S_pipe", T, 30)
	.Internal(parse(source, n, prompt), "S_parse", T, 0)
}

# Evaluates every expression of a file; with auto.print, the values that a
# typed line would show are shown.
source <- function(file, local = F, auto.print = F)
{
	exprs <- parse(file)
	value <- NULL
	for(expr in exprs) {
		.Internal(assign(".Auto.print", T, 1), "S_assign", T, 0)
		value <- eval(expr, local)
		if(auto.print && .Auto.print && .Call("S_ShouldAutoPrint", expr, value))
			show(value)
	}
	invisible(value)
}

# Old-style methods: the generic's frame carries on into the method.
UseMethod <- function(generic, object)
.Internal(UseMethod(generic, object), "S_method", F, 0)

NextMethod <- function(generic = NULL, object = NULL, ...)
.Internal(NextMethod(generic, object, ...), "S_method", F, 1)
