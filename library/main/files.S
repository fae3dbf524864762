# Files and text: objects written to files as S text and read back, tables
# of data in text files, and the names of files: testing, removing and
# making fresh temporary ones.

# Writes each named object as an assignment of its S text, "name" <- then
# the value, which source() reads back.  The objects are found as get()
# finds them (in where, when it is given).
dump <- function(list, fileout = "dumpdata", where)
{
	list <- as.character(list)
	if(is.character(fileout)) {
		con <- file(fileout, "w")
		on.exit(close(con))
	}
	else con <- fileout
	for(name in list) {
		found <- if(missing(where)) exists(name) else exists(name, where = where)
		if(!found) {
			warning(paste("Couldn't find \"", name, "\" to dump", sep = ""))
			next
		}
		value <- if(missing(where)) get(name) else get(name, where = where)
		cat(deparse(name), "<-\n", file = con)
		dput(value, con)
	}
	invisible(fileout)
}

# The value of the S text in file (as dput writes it), evaluated here.
dget <- function(file)
{
	value <- NULL
	for(expr in parse(file)) value <- eval(expr)
	value
}

# ---- names of files ----

# TRUE for each file or directory that exists.
file.exists <- function(...)
{
	files <- as.character(c(...))
	value <- file.access(files)
	value[is.na(files)] <- F
	value
}

# Removes the files (and empty directories; with recursive, directories
# with all in them); TRUE, invisibly, for each one removed.
unlink <- function(x, recursive = F)
invisible(.Call("s_unlink_files", as.character(x), as.logical(recursive)))

# Fresh file names, each pattern followed by eight letters or digits, in a
# directory of the session's own that no other user can enter; the files
# are not made.  The directory and all in it go when the session ends.
tempfile <- function(pattern = "file")
.Call("s_temp_file", as.character(pattern))

# Run when the session ends.
unlinkTemporaryFile <- function()
invisible(.Call("s_remove_session_temp"))
