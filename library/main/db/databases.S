# Databases and frames: finding, testing, assigning and removing objects by
# name, listing them, the search list with attach and detach, and moving
# objects to and from dump files.  Each .Internal runs in the function's own
# frame, so the engine takes the frame of the function's caller as the one
# the user means.

get <- function(name, where, frame, mode = "any", inherits = F)
{
	if(!missing(frame))
		.Internal(get(name, mode, frame), "S_get", T, 2)
	else if(!missing(where))
		.Internal(get(name, mode, where), "S_get", T, 1)
	else .Internal(get(name, mode, inherits), "S_get", T, 0)
}

exists <- function(name, where, frame, mode = "any", inherits = F)
{
	if(!missing(frame))
		.Internal(exists(name, mode, frame), "S_get", T, 12)
	else if(!missing(where))
		.Internal(exists(name, mode, where), "S_get", T, 11)
	else .Internal(exists(name, mode, inherits), "S_get", T, 10)
}

# The function called name as a call from the caller would find it: in the
# caller's frame, frame 1, the session database, the generic functions
# (unless generic is false) and the search list, passing over objects that
# are not functions.  Not found: an error, or NULL when mustFind is false.
getFunction <- function(name, generic = T, mustFind = T)
{
	if(!.function.name(name))
		stop("getFunction needs the name of a function as one non-empty string")
	f <- eval(substitute(.Call("s_c_find_fun", name, generic, F), list(name = name, generic = generic)),
		sys.parent())
	if(is.null(f) && mustFind)
		stop(paste("couldn't find function definition for \"", name, "\"", sep = ""))
	f
}

existsFunction <- function(name, generic = T)
{
	if(!.function.name(name))
		stop("existsFunction needs the name of a function as one non-empty string")
	eval(substitute(.Call("s_c_exists_fun", name, generic), list(name = name, generic = generic)),
		sys.parent())
}

.function.name <- function(name)
is.character(name) && length(name) == 1 && !is.na(name) && name != ""

# Without frame or where the value goes to the caller's frame; at top level
# that is an assignment committed to the working database at the end of the
# task.  A database given by where is written at once, except the working
# database (where = 1) without immediate, whose assignment is left for the
# end of the task like a top-level one.
assign <- function(x, value, frame, where, immediate = F)
{
	if(!missing(frame))
		.Internal(assign(x, value, frame), "S_assign", T, 0)
	else if(missing(where))
		.Internal(assign(x, value), "S_assign", T, 0)
	else if(immediate || mode(where) != "numeric" || length(where) != 1 || where != 1)
		.Internal(assign(x, value, where, 0), "S_put", T, 0)
	else .Internal(assign(x, value, where, 0), "S_put", T, 1)
	invisible(value)
}

# Without frame or where the names are removed from the working database
# when the task ends.
remove <- function(list, frame, where)
{
	if(!missing(frame))
		.Internal(remove(list, frame, 0), "S_remove", T, 1)
	else if(!missing(where))
		.Internal(remove(list, where, 0), "S_remove", T, 2)
	else .Internal(remove(list, 0), "S_remove", T, 0)
	invisible()
}

# rm(x, y) removes by the names as written; strings name objects too.  The
# expressions of the call include the named arguments, which are rm's own.
rm <- function(..., list = character(), frame, where)
{
	dots <- .Internal(expression(...), "S_dummy", F, 15)
	labels <- names(dots)
	which <- character()
	if(length(dots)) for(i in 1:length(dots)) {
		if(is.null(labels) || labels[i] == "") {
			el <- dots[[i]]
			if(is.character(el)) which <- c(which, el)
			else which <- c(which, as.character(el))
		}
	}
	which <- c(which, list)
	if(!missing(frame)) remove(which, frame = frame)
	else if(!missing(where)) remove(which, where = where)
	else remove(which)
}

# The sorted names of the objects in a database (by default the working
# database) or in an evaluation frame; with a pattern, those the regular
# expression matches.
objects <- function(where = 1, frame, pattern)
{
	if(!missing(frame))
		value <- .Call("s_c_frame_names", frame, 0)
	else value <- .Internal(objects(where), "db_objects", T, 0)
	if(is.null(value)) return(character())
	if(!missing(pattern)) {
		if(!is.character(pattern) || length(pattern) != 1)
			stop("'pattern' must be one character string, a regular expression")
		value <- value[grep(pattern, value)]
	}
	sort(value)
}

search <- function()
.Internal(search(), "S_database", T, 3)

# What each database of the search list is, for the names search() gives
# that say nothing by themselves (the project's chapter, attached without
# a name, shows as "#" and a number): a chapter's directory, else the
# kind of database in angle brackets.  Named by the search names.
searchpaths <- function()
{
	value <- search()
	labels <- value
	for(i in seq(along = value)) {
		path <- .Internal(database.path(i, 0), "S_dictionary", T, 10)
		if(length(path)) value[i] <- path
		else value[i] <- switch(.Internal(database.type(i, 0), "S_dictionary", T, 1),
			object = "<list>",
			"user-defined" = "<user-defined database>",
			table = if(substring(labels[i], 1, 1) == "<") labels[i] else "<table>",
			"<unknown>")
	}
	names(value) <- labels
	value
}

# what: a chapter directory, a named list or NULL (an empty table).  A data
# frame, or another list with attributes, gives its components.
attach <- function(what, pos = 2, name = "")
{
	# A list (or data frame) goes under the name the user wrote for it,
	# which detach takes back.
	if(name == "" && is.list(what)) name <- deparse(substitute(what))[1]
	if(name == "" && is.character(what)) name <- what
	if(is.list(what) && length(attributes(what))) {
		tags <- names(what)
		what <- lapply(seq(along = what), function(k, x) x[[k]], unclass(what))
		names(what) <- tags
	}
	invisible(.Internal(attach(what, pos, name, 0), "S_database", T, 0))
}

detach <- function(what = 2)
invisible(.Internal(detach(what), "S_database", T, 1))

# The generics through which the engine uses a user-defined database (an
# object of a class that extends "database"): the methods of its class list
# its names, test for, read, write and remove an object, and are told when
# it is detached.  dbdetach is also called when a modified list database is
# detached; its default does nothing.
dbobjects <- function(db)
standardGeneric("dbobjects")

dbexists <- function(db, name)
standardGeneric("dbexists")

dbread <- function(db, name)
standardGeneric("dbread")

dbwrite <- function(db, name, value)
standardGeneric("dbwrite")

dbremove <- function(db, name)
standardGeneric("dbremove")

dbdetach <- function(db, position)
standardGeneric("dbdetach")

# Commits the pending assignments; the databases given (search positions
# or names) are read again from their directories at the end of the task.
synchronize <- function(where = NULL)
invisible(.Internal(synchronize(where), "S_sync", T, 0))

data.dump <- function(list, file = "dumpdata", where = 1, meta = 0, old = F, test = NULL)
{
	.Call("data_dump", file, list, where, as.integer(meta), old, F, test)
	invisible(file)
}

data.restore <- function(file, verbose = F, where = 1)
invisible(.Call("data_restore", file, verbose, where))

# The text restore of the older releases is gone from the engine: this
# reports that and points to data.restore (dump is written in S, files.S).
restore <- function(file, where = 1)
.Internal(restore(file, where), "S_restore", T, 0)
