# Help on a topic: the topic's file in the .Help directory of the first
# chapter on the search list that has one, shown on the console.
help <- function(topic, offline = F)
{
	# The topic is a name or a string; it is never evaluated.
	if(missing(topic)) topic <- "help"
	else {
		name <- substitute(topic)
		topic <- if(is.character(name)) name else deparse(name)
	}
	if(length(topic) != 1 || topic == "")
		stop("'topic' must be one name")
	home <- getenv("S_HOME")
	for(chapter in search()) {
		file <- paste(home, "/library/", chapter, "/.Data/.Help/", topic, sep = "")
		if(file.exists(file)) {
			cat(readLines(file), sep = "\n")
			return(invisible(file))
		}
	}
	cat("No documentation for '", topic, "'\n", sep = "")
	invisible(NULL)
}
