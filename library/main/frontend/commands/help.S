# Help on a topic.  A graphical front end that shows help is asked first;
# otherwise the topic (its keyword unmasked through the help file's mask)
# is looked up in the .Help directory of each chapter on the search list
# and its text shown on the console.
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

# Shows the help of the topic (a string) from the help file ("" the default).
.show.help <- function(topic, file = "")
{
	if(length(topic) != 1 || topic == "")
		stop("'topic' must be one name")
	asked <- .C("S_call_for_help", as.integer(0), as.character(file), topic, integer(1))
	if(asked[[4]] != 0)
		return(invisible(topic))
	topic <- asked[[3]]
	home <- getenv("S_HOME")
	for(chapter in search()) {
		where <- if(substring(chapter, 1, 1) == "/") chapter else
			paste(home, "/library/", chapter, sep = "")
		path <- paste(where, "/.Data/.Help/", topic, sep = "")
		if(file.exists(path)) {
			cat(readLines(path), sep = "\n")
			return(invisible(path))
		}
	}
	cat("No documentation for '", topic, "'\n", sep = "")
	invisible(NULL)
}

# ?topic is help(topic).
"?" <- function(topic)
{
	name <- substitute(topic)
	.show.help(if(is.character(name)) name else deparse(name))
}
