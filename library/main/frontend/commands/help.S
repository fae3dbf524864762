# Help on a topic.  A graphical front end that shows help is asked first;
# otherwise the topic (its keyword unmasked through the help file's mask)
# is looked up in the .Help directory of each chapter on the search list
# and its text shown on the console, through a pager when the output is a
# terminal.  The pages are compiled into .Help by the build (docs/HELP.md).
help <- function(topic, file = "", offline = F)
{
	# The topic is a name or a string; it is never evaluated.
	if(missing(topic)) topic <- "help"
	else {
		name <- substitute(topic)
		topic <- if(is.character(name)) name else deparse(name)
	}
	.show.help(topic, file)
}

# The file name a topic's page is installed under: letters, digits, "."
# and "_" stay, every other character (and a leading ".") is "@" and its
# two hex digits, so "names<-" is "names@3C@2D".  The help compiler
# (scripts/help-pages) uses the same rule.
.help.file.name <- function(topic)
{
	n <- nchar(topic)
	if(n == 0) return(topic)
	chars <- substring(topic, 1:n, 1:n)
	safe <- c(LETTERS, letters, as.character(0:9), ".", "_")
	ascii <- c(" ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",",
		"-", ".", "/", as.character(0:9), ":", ";", "<", "=", ">", "?", "@",
		LETTERS, "[", "\\", "]", "^", "_", "`", letters, "{", "|", "}", "~")
	hex <- c(as.character(0:9), LETTERS[1:6])
	for(i in 1:n) {
		ch <- chars[i]
		if(!is.na(match(ch, safe)) && !(i == 1 && ch == ".")) next
		code <- match(ch, ascii) + 31
		if(is.na(code)) stop(paste("'", topic, "' is not a topic name", sep = ""))
		chars[i] <- paste("@", hex[code %/% 16 + 1], hex[code %% 16 + 1], sep = "")
	}
	paste(chars, collapse = "")
}

# The .Help folders of the chapters on the search list.
.help.folders <- function()
{
	home <- getenv("S_HOME")
	where <- character()
	for(chapter in search()) {
		dir <- if(substring(chapter, 1, 1) == "/") chapter else
			paste(home, "/library/", chapter, sep = "")
		where <- c(where, paste(dir, "/.Data/.Help", sep = ""))
	}
	where
}

# The path of a topic's installed page (kind "" the text, ".Examples/" the
# example code), or "" when no chapter has one.
.help.path <- function(topic, kind = "")
{
	file <- .help.file.name(topic)
	for(dir in .help.folders()) {
		path <- paste(dir, "/", kind, file, sep = "")
		if(file.exists(path)) return(path)
	}
	""
}

# The names that have pages, from the index of every .Help folder.
.help.topics <- function()
{
	topics <- character()
	for(dir in .help.folders()) {
		index <- paste(dir, "/.Index", sep = "")
		if(file.exists(index)) {
			lines <- readLines(index)
			tab <- regexpr("\t", lines)
			rest <- substring(lines, tab + 1)
			topics <- c(topics, substring(rest, 1, regexpr("\t", rest) - 1))
		}
	}
	unique(topics)
}

# The edit distance between two strings (insertions, deletions, changes and
# swaps of neighbours).
.edit.distance <- function(a, b)
{
	n <- nchar(a)
	m <- nchar(b)
	if(n == 0) return(m)
	if(m == 0) return(n)
	x <- substring(a, 1:n, 1:n)
	y <- substring(b, 1:m, 1:m)
	before <- previous <- 0:m
	for(i in 1:n) {
		current <- c(i, rep(0, m))
		for(j in 1:m) {
			d <- min(previous[j + 1] + 1, current[j] + 1, previous[j] + (x[i] != y[j]))
			# Two neighbours typed the wrong way round are one slip.
			if(i > 1 && j > 1 && x[i] == y[j - 1] && x[i - 1] == y[j])
				d <- min(d, before[j - 1] + 1)
			current[j + 1] <- d
		}
		before <- previous
		previous <- current
	}
	previous[m + 1]
}

# Names with pages close to a topic that has none: those that begin with it
# (when it has three characters or more) and those a small number of typing
# slips away.
.help.suggestions <- function(topic, topics = .help.topics())
{
	n <- nchar(topic)
	if(n == 0 || length(topics) == 0) return(character())
	slips <- if(n <= 2) 0 else if(n <= 4) 1 else 2
	near <- topics[abs(nchar(topics) - n) <= slips]
	close <- character()
	for(name in near)
		if(.edit.distance(topic, name) <= slips) close <- c(close, name)
	prefix <- if(n >= 3) topics[substring(topics, 1, n) == topic] else character()
	value <- unique(c(sort(close), sort(prefix)))
	value <- value[value != topic]
	value[seq(length = min(10, length(value)))]
}

# Shows a page: through a pager when the output is a terminal ($PAGER, else
# less, else more), otherwise written out.
.page.help <- function(path)
{
	if(interactive() && system("test -t 1") == 0) {
		pager <- getenv("PAGER")
		if(pager == "")
			pager <- if(system("command -v less >/dev/null 2>&1") == 0) "less" else "more"
		quoted <- paste("'", paste(.split.text(path, "'"), collapse = "'\\''"), "'", sep = "")
		if(system(paste(pager, quoted)) == 0) return(invisible(path))
	}
	cat(readLines(path), sep = "\n")
	invisible(path)
}

# The pieces of a string between the occurrences of one character.
.split.text <- function(text, ch)
{
	n <- nchar(text)
	if(n == 0) return(text)
	chars <- substring(text, 1:n, 1:n)
	cut <- c(0, seq(along = chars)[chars == ch], n + 1)
	substring(text, cut[-length(cut)] + 1, cut[-1] - 1)
}

# Shows the help of the topic (a string) from the help file ("" the default).
.show.help <- function(topic, file = "")
{
	if(length(topic) != 1 || topic == "")
		stop("'topic' must be one name")
	asked <- .C("S_call_for_help", as.integer(0), as.character(file), topic, integer(1))
	if(asked[[4]] != 0)
		return(invisible(topic))
	topic <- asked[[3]]
	path <- .help.path(topic)
	if(path != "")
		return(.page.help(path))
	cat("No documentation for '", topic, "'\n", sep = "")
	close <- .help.suggestions(topic)
	if(length(close))
		cat("Pages with close names: ", paste(close, collapse = ", "), "\n", sep = "")
	invisible(NULL)
}

# ?topic is help(topic).
"?" <- function(topic)
{
	name <- substitute(topic)
	.show.help(if(is.character(name)) name else deparse(name))
}

# Runs the example of a topic's page, each expression echoed after the
# prompt as if typed and its value shown as the console shows it.  The
# example works in a scratch chapter attached at the head of the search
# list for the run: what it assigns goes there, so the user's objects are
# seen but never replaced, and the chapter goes when the run ends, also
# after an error or an interrupt.  Each line is evaluated in a frame of its
# own whose objects then move to the scratch chapter, where the functions
# the example defines find them.
example <- function(topic, echo = T)
{
	name <- substitute(topic)
	topic <- if(is.character(name)) name else deparse(name)
	if(length(topic) != 1 || topic == "")
		stop("'topic' must be one name")
	path <- .help.path(topic, ".Examples/")
	if(path == "") {
		cat("No example for '", topic, "'\n", sep = "")
		return(invisible(NULL))
	}
	exprs <- parse(path)
	scratch <- paste("example(", topic, ")", sep = "")
	folder <- tempfile("example")
	if(!makeChapter("", folder))
		stop("can't make a scratch chapter for the example")
	on.exit(.example.detach(scratch, folder))
	attach(folder, pos = 1, name = scratch)
	value <- NULL
	for(expr in exprs) {
		if(echo) {
			lines <- deparse(expr)
			cat(paste(c("> ", rep("+ ", length(lines) - 1)), lines, sep = ""), sep = "\n")
		}
		line <- new.frame()
		.Internal(show.next(), "S_dummy", F, 37)
		value <- eval(expr, line)
		if(.Internal(eval.visible(), "S_dummy", T, 40)) if(.Auto.print)
			if(.Internal(should.show(expr, value), "S_dummy", T, 38))
				.Internal(show.value(value), "S_dummy", F, 41)
		for(object in objects(frame = line))
			assign(object, get(object, frame = line), where = 1, immediate = T)
	}
	invisible(value)
}

# Detaches the scratch chapter of an example, wherever the example's own
# attachments have moved it, and removes its folder.
.example.detach <- function(scratch, folder)
{
	at <- match(scratch, search())
	if(!is.na(at)) detach(at)
	unlink(folder, recursive = T)
}

# The names of the functions on the search list that the regular
# expression matches, sorted; with where, named by their search positions.
apropos <- function(what, where = F)
{
	if(!is.character(what) || length(what) != 1)
		stop("'what' must be one character string, a regular expression")
	value <- character()
	at <- integer()
	for(i in seq(along = search())) {
		names <- unique(objects(where = i))
		names <- names[grep(what, names)]
		for(name in names)
			if(is.na(match(name, value)) && exists(name, where = i, mode = "function")) {
				value <- c(value, name)
				at <- c(at, i)
			}
	}
	o <- order(value)
	value <- value[o]
	if(where) names(value) <- as.character(at[o])
	value
}

# The search-list chapters in which an object of the name is (with
# numeric, their positions named by the chapters).
find <- function(what, mode = "any", numeric = F)
{
	name <- substitute(what)
	what <- if(is.character(name)) name else deparse(name)
	if(length(what) != 1)
		stop("'what' must be one name")
	chapters <- search()
	hit <- integer()
	for(i in seq(along = chapters))
		if(exists(what, where = i, mode = mode)) hit <- c(hit, i)
	if(numeric) {
		names(hit) <- chapters[hit]
		hit
	}
	else chapters[hit]
}
