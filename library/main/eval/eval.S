# Evaluation: the functions that reach into the evaluator itself.

eval <- function(expression, local = T, parent = NULL)
.Internal(eval(expression, local, parent), "S_dummy", T, 26)

# Quote takes its one argument through "..." so that a named one, as in
# Quote(a = b), reaches the evaluator and comes back as an "=" node.
Quote <- function(...)
.Internal(Quote(...), "S_dummy", F, 36)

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
		.Internal(show.next(), "S_dummy", F, 37)
		value <- eval(expr, local)
		if(auto.print) if(.Internal(eval.visible(), "S_dummy", T, 40)) if(.Auto.print)
			if(.Internal(should.show(expr, value), "S_dummy", T, 38))
				.Internal(show.value(value), "S_dummy", F, 41)
	}
	invisible(value)
}

# Old-style methods: the generic's frame carries on into the method.
UseMethod <- function(generic, object)
.Internal(UseMethod(generic, object), "S_method", F, 0)

NextMethod <- function(generic = NULL, object = NULL, ...)
.Internal(NextMethod(generic, object, ...), "S_method", F, 1)

# Substitution, argument expressions and the calling function's own call.
substitute <- function(expr, where, evaluate = F)
.Internal(substitute(expr, where, evaluate), "S_dummy", F, 18)

expression <- function(...)
.Internal(expression(...), "S_dummy", F, 15)

nargs <- function()
.Internal(nargs(), "S_dummy", F, 16)

Recall <- function(...)
.Internal(Recall(...), "S_dummy", F, 23)

# Marks the calling function's frame as the one an error comes back to.
restart <- function(on = T, clear = F, skip = F)
.Internal(restart(on, clear, skip), "S_dummy", F, 7)

nchar <- function(x)
.Internal(nchar(x), "S_dummy", T, 13)

# Frames made from data: the new frame's number; it lasts as long as the
# frame of the function that made it.
new.frame <- function(data = list(), share = F, call = NULL)
.Internal(new.frame(data, share, call), "S_dummy", F, 21)

# Frame attributes: frame.attr(which) <- value sets one in the calling
# function's frame (or in the frame given).
frame.attr <- function(which, frame)
.Internal(frame.attr(which, frame), "S_dummy", F, 30)

# The evaluation frames, by absolute number: frame 1 is the top level and
# each function call has the frame after its caller's.  Without `which`,
# the frame of the function that asks.
sys.call <- function(which)
if(missing(which)) .Internal(sys.call(), "S_debug", T, 5) else
.Internal(sys.call(which), "S_debug", T, 5)

sys.function <- function(which)
if(missing(which)) .Internal(sys.function(), "S_debug", T, 11) else
.Internal(sys.function(which), "S_debug", T, 11)

sys.frame <- function(which)
if(missing(which)) .Internal(sys.frame(), "S_debug", T, 10) else
.Internal(sys.frame(which), "S_debug", T, 10)

sys.parent <- function(n = 1)
.Internal(sys.parent(n), "S_debug", T, 8)

sys.nframe <- function()
.Internal(sys.nframe(), "S_debug", T, 9)

sys.parents <- function()
.Internal(sys.parents(), "S_debug", T, 8)

sys.calls <- function()
.Internal(sys.calls(), "S_debug", T, 6)

sys.frames <- function()
.Internal(sys.frames(), "S_debug", T, 1)

sys.on.exit <- function()
.Internal(sys.on.exit(), "S_debug", T, 2)

# The frame of the nearest caller that is neither a helper (a function
# whose name begins with a full stop) nor eval: errors raised there by a
# check made in a helper name the function the user called.
.caller.frame <- function()
{
	calls <- sys.calls()
	frame <- length(calls) - 1
	while(frame > 1) {
		f <- calls[[frame]][[1]]
		f <- if(is.name(f)) as.character(f) else ""
		if(f != "eval" && substring(f, 1, 1) != ".") break
		frame <- frame - 1
	}
	frame
}

.caller.stop <- function(message)
eval(call("stop", message), local = .caller.frame())

.caller.warning <- function(message)
eval(call("warning", message), local = .caller.frame())
