# The session and its host: comparing objects, the interactive state, the
# environment, dates and timing, storage reports, the audit file, the
# version and command line, locale conventions, files and paths, and
# chapters.

# TRUE when x and y agree in class, length, mode and values.
identical <- function(x, y)
.Call("s_identical_objects", x, y)

# TRUE when the session reads from a terminal (or was declared interactive).
interactive <- function()
.Call("s_interactive", NA)

# ---- the environment ----

# The values of the named variables ("" for those not set), named by them;
# without names, every variable of the environment.
getenv <- function(name = character(0))
.Call("s_get_and_set_env", as.character(name), F)

# Sets variables given as name = value arguments or as "NAME=value"
# strings; the values before the change are returned invisibly.
setenv <- function(...)
{
	values <- c(...)
	strings <- as.character(values)
	names(strings) <- names(values)
	invisible(.Call("s_get_and_set_env", strings, T))
}

# ---- dates and timing ----

# The date and time now, as in "Wed Jan 02 02:03:55 1980".
date <- function()
.Call("S_TrimString", .Call("S_ctime_time"), "\n")

# Seconds of user and system time, time elapsed since the session started,
# and user and system time of the child processes.
proc.time <- function()
.Internal(proc.time(), "S_clock", T, 0)

# The times of proc.time spent evaluating expr.
unix.time <- function(expr)
{
	start <- proc.time()
	expr
	proc.time() - start
}

# ---- storage ----

# The bytes the object takes.
object.size <- function(x)
.Internal(object.size(x), "S_obj_size", T, 0)

# The arenas and header buckets of the evaluation frames, or with
# evaluation = F of the databases' frames.
storage <- function(evaluation = T)
.Internal(storage(evaluation), "S_storage", T, 0)

# ---- the session ----

# Opens the audit file (appending); TRUE when it is open.
audit <- function(file)
.Call("s_set_audit", as.character(file))

# The version of the system; with full, also its build; with fields, a
# list of the release, the version text and the platform's name, release
# and machine.
version <- function(full = F, fields = F)
if(fields) .Call("S_version_fields") else .Call("s_get_version", full)

# The words of the command line that started the session, the program first.
commandArgs <- function()
.Call("s_program_args")

# The numeric and monetary conventions of the current locale, by name.
localeconv <- function()
{
	conventions <- .Call("S_localeconv")
	value <- conventions[[1]]
	names(value) <- conventions[[2]]
	value
}

# ---- files and paths ----

# TRUE for each path that is a directory (and writable, when asked);
# environment variables in the paths are expanded first unless expand = F.
is.directory <- function(path, writable = F, expand = T)
.Call("S_isDirectory", as.character(path), as.logical(writable), as.logical(expand))

# The paths with $NAME, $(NAME) and %NAME% replaced by the variables'
# values and \ turned into /.
expandEnv <- function(path)
.Call("S_expandEnv", as.character(path))

# Drive, directory, file name and extension of a path.
splitPath <- function(path)
{
	parts <- .Call("S_splitPath", as.character(path))
	if(!is.null(parts))
		names(parts) <- c("drive", "directory", "name", "extension")
	parts
}

# Whether the files can be used as asked by mode, a string of the letters
# r, w and x (none: whether they exist); with message, the system's
# reason for each failure instead ("" where the test passes).
file.access <- function(files, mode = "", message = F)
.Call("s_c_access_file", as.character(files), mode, message)

# Makes dir the working directory; the previous one is returned invisibly.
setwd <- function(dir)
invisible(.Call("S_SetCWD", as.character(dir)))

# The working directory.
getwd <- function()
.Call("S_SetCWD", ".")

# The strings without leading and trailing characters of the set (by
# default blanks, tabs and line ends).
trimString <- function(x, characters = NULL)
.Call("S_TrimString", as.character(x), characters)

# Writes the text, as it is, to the file (replacing it unless append);
# TRUE when it was written.
writeStringToFile <- function(file, text, append = F)
.Call("S_WriteStringToFile", as.character(file), as.character(text), as.logical(append))

# ---- chapters ----

# TRUE when path is a chapter (a directory with a .Data directory); with
# create, one is made there first when it is not.
chapter <- function(path, create = F)
.Call("S_chapter", as.character(path), create)

# Makes the chapter name inside directory (with name "", directory itself).
makeChapter <- function(name, directory = ".")
.Call("S_makeChapter", as.character(name), as.character(directory))

# Sources file with directory as the working directory.
sourceChapter <- function(directory, file)
.Call("S_sourceChapter", as.character(directory), as.character(file))

# Makes directory a complete chapter.
bootChapter <- function(directory)
.Call("S_bootChapter", as.character(directory))
