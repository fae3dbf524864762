# The inspection debugger's S side.  inspect(expr) installs instrumented
# copies of the functions it reaches on the expression frame (frame 1),
# where they mask the stored ones: every expression of a body is preceded
# by a stop, loops report their entry and exit, and the end of the body
# reports the function's exit with its value in .ret.val.  At each stop the
# compiled debugger decides whether to halt; at a halt it reads the "d> "
# instructions and hands back those that need S to act.  The copies and
# the debugger's objects on frame 1 are removed when inspect returns or
# fails.

inspect <- function(expr)
{
	restart(T, F, F)
	if(exists(".Dbg.active", frame = 1) && !exists(".dbg.started", frame = sys.nframe()))
		stop("inspect is already running")
	if(!exists(".dbg.started", frame = sys.nframe())) {
		.dbg.started <- T
		.C("S_dbg_init")
		.dbg.set(".Dbg.active", T)
		.dbg.set(".Dbg.orig", list())
		.dbg.set(".Dbg.tracks", list())
		.dbg.set(".Dbg.echo", F)
		.dbg.set(".Dbg.enter", "")
		call <- substitute(expr)
		if(is.call(call) && is.name(call[[1]]))
			.dbg.instrument(as.character(call[[1]]))
		# The first stop reached halts.
		.C("S_dbg_set_step_ctr", 1, 1000000)
		value <- eval(call, local = sys.parent())
		.dbg.cleanup()
		value
	}
	else {
		# An error or quit came back here: nothing is left installed.
		.dbg.cleanup()
		invisible()
	}
}

.dbg.set <- function(name, value)
assign(name, value, frame = 1)

.dbg.get <- function(name)
get(name, frame = 1)

# remove() would hide the value of the top-level expression.
.dbg.remove <- function(name)
if(exists(name, frame = 1)) .Internal(remove(name, 1, 0), "S_remove", T, 1)

.dbg.cleanup <- function()
{
	# The stored definitions go back on frame 1 rather than the copies
	# being removed: a top-level assignment of the same task is still to
	# be committed from there.
	if(exists(".Dbg.orig", frame = 1)) {
		orig <- .dbg.get(".Dbg.orig")
		for(f in names(orig)) .dbg.set(f, orig[[f]])
	}
	for(v in c(".Dbg.active", ".Dbg.orig", ".Dbg.tracks", ".Dbg.echo", ".Dbg.enter", ".Dbg.error",
		".Dbg.halted", ".Dbg.quitting"))
		.dbg.remove(v)
	.C("S_dbg_init")
	NULL
}

# Installs the instrumented copy of a function on frame 1 (once).
.dbg.instrument <- function(fname)
{
	orig <- .dbg.get(".Dbg.orig")
	if(!is.null(orig[[fname]])) return(T)
	if(!exists(fname) || !is.function(get(fname))) {
		cat("no function named", fname, "\n")
		return(F)
	}
	fun <- get(fname)
	orig[[fname]] <- fun
	.dbg.set(".Dbg.orig", orig)
	n <- length(fun)
	b <- fun[[n]]
	if(mode(b) != "{") {
		one <- Quote({NULL})
		one[[1]] <- b
		b <- one
	}
	b <- .dbg.body(b, fname, integer(0))
	whole <- Quote({.ret.val. <- NULL; .dbg.s(3, NAME, 0, NULL); .ret.val.})
	whole[[1]][[2]] <- b
	whole[[2]][[3]] <- fname
	fun[[n]] <- whole
	.dbg.set(fname, fun)
	T
}

# A brace with a stop before each of its expressions; a loop's stop is its
# entry, with its exit after it.
.dbg.body <- function(b, fname, index)
{
	out <- Quote({NULL})
	k <- 0
	for(i in seq(along = b)) {
		e <- b[[i]]
		where <- c(index, i)
		loop <- is.element(mode(e), c("for", "while", "repeat"))
		stop1 <- Quote(.dbg.s(0, NAME, WHERE, Quote(UPCOMING)))
		if(loop) stop1[[2]] <- 1
		stop1[[3]] <- fname
		stop1[[4]] <- where
		stop1[[5]][[2]] <- e
		if(!loop) {
			# An ordinary stop asks only when something could halt there.
			ask <- Quote(if(!.Call("S_dbg_idle")) STOP)
			ask[[2]] <- stop1
			stop1 <- ask
		}
		out[[k <- k + 1]] <- stop1
		out[[k <- k + 1]] <- .dbg.inner(e, fname, where)
		if(loop) {
			stop2 <- Quote(.dbg.s(2, NAME, WHERE, NULL))
			stop2[[3]] <- fname
			stop2[[4]] <- where
			out[[k <- k + 1]] <- stop2
		}
	}
	out
}

# The subexpressions that step descends into: loop bodies and the branches
# of if; calls are left as they are.
.dbg.inner <- function(e, fname, index)
{
	m <- mode(e)
	if(m == "{") return(.dbg.body(e, fname, index))
	part <- switch(m, "for" = 3, "while" = 2, "repeat" = 1, "if" = 2:length(e), NULL)
	for(p in part) {
		s <- e[[p]]
		if(mode(s) != "{") {
			one <- Quote({NULL})
			one[[1]] <- s
			s <- one
		}
		e[[p]] <- .dbg.body(s, fname, c(index, p))
	}
	e
}

# A stopping point of an instrumented function.
.dbg.s <- function(kind, fname, index, upcoming)
{
	frame <- sys.parent()
	index <- as.integer(index)
	tracks <- .dbg.get(".Dbg.tracks")
	track <- tracks[[fname]]
	entry <- kind == 0 && length(index) == 1 && index == 1
	if(!is.null(track) && ((entry && track$at != "exit") || (kind == 3 && track$at != "entry")))
		.dbg.report(track, kind, fname, frame)
	if(kind == 0 && .dbg.get(".Dbg.echo")) cat(deparse(upcoming), sep = "\n")
	enter <- entry && .dbg.get(".Dbg.enter") == fname
	if(enter) {
		.dbg.set(".Dbg.enter", "")
		.dbg.watch()
	}
	go <- .C("S_dbg_stop", as.integer(kind), fname, as.integer(frame), index, length(index), integer(1))[[6]]
	if(enter || go == 0) .dbg.halt(kind, fname, frame, index, upcoming)
	if(kind == 3) .C("S_dbg_funexit", fname, as.integer(frame))
	NULL
}

.dbg.report <- function(track, kind, fname, frame)
{
	if(track$print) {
		if(kind == 3) cat("leaving", fname, "\n")
		else cat("entering", deparse(sys.call(frame)), "\n")
	}
	if(!is.null(track$with)) .dbg.evaltext(track$with, frame)
}

# The instructions at one halt, until one resumes evaluation.
.dbg.halt <- function(kind, fname, frame, index, upcoming)
{
	.dbg.set(".Dbg.halted", T)
	on.exit(.dbg.remove(".Dbg.halted"))
	local <- frame
	repeat {
		r <- .Call("call_S_debugger", as.integer(kind), fname, as.integer(frame), index,
			length(index), 0, "unset", 0, NULL)
		if(r[[6]]) break
		words <- r[[9]]
		n <- r[[8]]
		instruction <- r[[7]]
		if(instruction == "quit") {
			# At an error, the error goes on to end the inspection.
			if(kind == 5) break
			.dbg.set(".Dbg.quitting", T)
			stop("")
		}
		if(instruction == "enter") {
			if(.dbg.enter(upcoming)) break
		}
		else if(instruction == "up") local <- .dbg.move(local, -n, frame)
		else if(instruction == "down") local <- .dbg.move(local, n, frame)
		else switch(instruction,
			where = .dbg.where(kind, fname, frame, local, upcoming),
			objects = print(objects(frame = local)),
			eval = .dbg.evaltext(words[1], local),
			find = .dbg.find(words[1], local),
			fundef = .dbg.fundef(words[1], local),
			show = .dbg.show(words),
			mark = .dbg.mark(words, T),
			unmark = .dbg.mark(words, F),
			track = .dbg.track(words),
			untrack = for(f in words) .dbg.untrack(f),
			on.exit = print(eval(Quote(sys.on.exit()), local = local)),
			return.value = .dbg.return.value(local),
			debug.options = .dbg.set(".Dbg.echo", n == 1),
			cat("instruction not available:", instruction, "\n"))
	}
	NULL
}

.dbg.move <- function(local, by, frame)
{
	to <- local + by
	if(to < 0) to <- 0
	if(to > frame) to <- frame
	cat("local frame:", to, "\n")
	to
}

.dbg.where <- function(kind, fname, frame, local, upcoming)
{
	if(kind == 5 && exists(".Dbg.error", frame = 1))
		cat("error in ", fname, " (frame ", frame, "): ", .dbg.get(".Dbg.error"), "\n", sep = "")
	# The calls up to the debugger's own halt.
	calls <- sys.calls()
	for(i in seq(length = sys.parent()))
		if(length(calls[[i]])) cat(i, ": ", deparse(calls[[i]])[1], "\n", sep = "")
	if(!is.null(upcoming)) cat("next expression in ", fname, " (frame ", frame, "): ", deparse(upcoming)[1], "\n", sep = "")
	if(local != frame) cat("local frame:", local, "\n")
	NULL
}

# Evaluates typed text in a frame, printing what the top level would print.
.dbg.evaltext <- function(text, local)
{
	# A leading "!" is a shell escape, as at the top-level prompt.
	if(substring(text, 1, 1) == "!") {
		system(substring(text, 2))
		return(NULL)
	}
	exprs <- try(parse(text = text), silent = F)
	if(inherits(exprs, "Error")) return(NULL)
	for(e in exprs) {
		value <- try(eval(e, local = local))
		if(!inherits(value, "Error") && .Internal(should.show(e, value), "S_dummy", T, 38))
			print(value)
	}
	NULL
}

.dbg.find <- function(name, local)
{
	if(exists(name, frame = local)) return(cat("frame", local, "\n"))
	if(exists(name, frame = 1)) return(cat("expression frame (1)\n"))
	if(exists(name, frame = 0)) return(cat("session frame (0)\n"))
	s <- search()
	for(i in seq(along = s))
		if(exists(name, where = i)) return(cat("database ", i, ": ", s[i], "\n", sep = ""))
	cat(name, "not found\n")
}

.dbg.fundef <- function(name, local)
{
	if(name == "") name <- as.character(sys.call(local)[[1]])
	orig <- .dbg.get(".Dbg.orig")
	if(!is.null(orig[[name]])) print(orig[[name]])
	else if(exists(name) && is.function(get(name))) print(get(name))
	else cat("no function named", name, "\n")
}

.dbg.return.value <- function(local)
{
	if(!exists(".ret.val.", frame = local) || is.null(get(".ret.val.", frame = local)))
		cat("no return value yet\n")
	else print(get(".ret.val.", frame = local))
}

# words: the names, an empty word, the location.
.dbg.locations <- function(at)
switch(at, entry = list(1), exit = list(0), list(1, 0))

.dbg.mark <- function(words, on)
{
	sep <- match("", words)
	names <- words[seq(length = sep - 1)]
	at <- words[sep + 1]
	for(f in names) {
		if(!.dbg.instrument(f)) next
		for(where in .dbg.locations(at))
			.C("S_dbg_fun_mark", f, as.integer(where), 1, as.integer(on))
		if(on && is.null(.dbg.get(".Dbg.tracks")[[f]]))
			.dbg.settrack(f, list(at = "at.default", print = T, with = NULL))
	}
	NULL
}

.dbg.settrack <- function(f, spec)
{
	tracks <- .dbg.get(".Dbg.tracks")
	tracks[[f]] <- spec
	.dbg.set(".Dbg.tracks", tracks)
	.dbg.watch()
}

# Tells the compiled side how many tracks and enters are in force.
.dbg.watch <- function()
.C("S_dbg_set_watched", as.integer(length(.dbg.get(".Dbg.tracks")) + (.dbg.get(".Dbg.enter") != "")))

# words: the names, an empty word, the location, the print word, the with
# text.
.dbg.track <- function(words)
{
	sep <- match("", words)
	names <- words[seq(length = sep - 1)]
	at <- words[sep + 1]
	print <- words[sep + 2] != "FALSE"
	with <- words[sep + 3]
	if(with == "default.expression" || with == " ") with <- NULL
	for(f in names)
		if(.dbg.instrument(f)) .dbg.settrack(f, list(at = at, print = print, with = with))
	NULL
}

.dbg.untrack <- function(f)
{
	tracks <- .dbg.get(".Dbg.tracks")
	tracks[[f]] <- NULL
	.dbg.set(".Dbg.tracks", tracks)
	.dbg.watch()
	.C("S_dbg_del_fun_marks", f)
	NULL
}

.dbg.show <- function(words)
{
	if(any(words == "all" | words == "tracks")) {
		tracks <- .dbg.get(".Dbg.tracks")
		if(length(tracks) == 0) cat("no tracks\n")
		for(f in names(tracks)) {
			t <- tracks[[f]]
			cat("track", f, t$at, if(t$print) "print = T" else "print = F",
				if(!is.null(t$with)) paste("with", t$with), "\n")
		}
	}
	if(any(words == "all" | words == "marks")) {
		flag <- 1
		found <- F
		repeat {
			m <- .Call("call_S_dbg_get_marks", 0, "", 0, as.integer(flag))
			if(m[[4]] != 0) break
			flag <- 0
			found <- T
			cat(m[[1]], ": ", m[[2]], " at ", paste(m[[3]], collapse = ","), "\n", sep = "")
		}
		if(!found) cat("no marks\n")
	}
	NULL
}

# enter: the function called by the next expression halts at its first
# expression.  True when evaluation is to go on.
.dbg.enter <- function(upcoming)
{
	e <- upcoming
	while(!is.null(e) && is.element(mode(e), c("(", "<-", "<<-", "="))) e <- e[[length(e)]]
	f <- if(is.null(e) || !is.call(e)) NULL else .dbg.callee(e)
	if(is.null(f)) {
		cat("the next expression is not a call: move closer to the call first\n")
		return(F)
	}
	if(!.dbg.instrument(f)) return(F)
	.dbg.set(".Dbg.enter", f)
	.dbg.watch()
	T
}

# The function a call runs: its own when it is an S function, else (an
# operator or other built-in) the first S function called in its arguments.
.dbg.callee <- function(e)
{
	if(is.name(e[[1]])) {
		f <- as.character(e[[1]])
		if(exists(f) && is.function(get(f)) && !.dbg.builtin(get(f))) return(f)
	}
	for(a in as.list(e)[-1])
		if(is.call(a)) {
			f <- .dbg.callee(a)
			if(!is.null(f)) return(f)
		}
	NULL
}

# Whether a function's body is only the call of a built-in routine.
.dbg.builtin <- function(fun)
mode(fun[[length(fun)]]) == "internal"

# The error action while inspecting: a halt in the innermost inspected
# function of the error, where only the instructions that do not move
# evaluation run.
.dbg.at.error <- function(message, frame)
{
	.dbg.set(".Dbg.error", message)
	inspected <- names(.dbg.get(".Dbg.orig"))
	fname <- ""
	for(k in rev(seq(length = frame))) {
		call <- sys.call(k)
		if(is.call(call) && is.name(call[[1]]) && is.element(as.character(call[[1]]), inspected)) {
			fname <- as.character(call[[1]])
			frame <- k
			break
		}
	}
	.dbg.halt(5, fname, frame, 0, NULL)
}
