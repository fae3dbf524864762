# Matching of names: strings against a table by exact or partial match,
# an argument against its choices, the arguments of a call against the
# formals of a function, and object names masked along the search list.

# For each string of table, whether it begins with the string x.  The
# bytes are compared as raw data, element by element over the length of x.
.prefix.of <- function(x, table)
{
	value <- rep(F, length(table))
	if(length(table) == 0 || is.na(x)) return(value)
	bytes <- rawFromAscii(x)
	for(j in 1:length(table)) {
		if(is.na(table[j])) next
		other <- rawFromAscii(table[j])
		if(length(other) >= length(bytes))
			value[j] <- all(.Internal(eq(bytes, other), "S_raw_ops", T, 19))
	}
	value
}

# Exact matches are taken first, then a string that is the beginning of
# exactly one table entry takes that entry.  Unless duplicates.ok, each
# entry of table is taken once.  Empty strings match nothing.
pmatch <- function(x, table, nomatch = NA, duplicates.ok = F)
{
	x <- as.character(x)
	table <- as.character(table)
	if(length(x) == 0) return(integer(0))
	value <- rep(as.integer(nomatch), length(x))
	found <- rep(F, length(x))
	if(length(table) == 0) return(value)
	taken <- rep(F, length(table))
	places <- 1:length(table)
	usable <- !is.na(x) & x != ""
	for(i in 1:length(x)) if(usable[i]) {
		hit <- table == x[i] & !taken
		hit[is.na(hit)] <- F
		if(any(hit)) {
			j <- places[hit][1]
			value[i] <- j
			found[i] <- T
			if(!duplicates.ok) taken[j] <- T
		}
	}
	for(i in 1:length(x)) if(!found[i] && usable[i]) {
		candidates <- places[.prefix.of(x[i], table) & !taken]
		if(length(candidates) == 1) {
			value[i] <- candidates
			if(!duplicates.ok) taken[candidates] <- T
		}
	}
	value
}

# One exact match, or else one partial match, gives its position; several
# exact or several partial matches give 0; none gives nomatch.  The empty
# string is the beginning of every entry.
charmatch <- function(x, table, nomatch = NA)
{
	x <- as.character(x)
	table <- as.character(table)
	if(length(x) == 0) return(integer(0))
	value <- rep(as.integer(nomatch), length(x))
	if(length(table) == 0) return(value)
	places <- 1:length(table)
	for(i in 1:length(x)) if(!is.na(x[i])) {
		hit <- table == x[i]
		hit[is.na(hit)] <- F
		if(!any(hit)) hit <- .prefix.of(x[i], table)
		n <- sum(hit)
		if(n == 1) value[i] <- places[hit]
		else if(n > 1) value[i] <- 0
	}
	value
}

# The one choice that arg names, by partial matching.  Without choices,
# they are the default of the caller's argument given as arg; an arg
# identical to those choices (the default left alone) gives the first.
match.arg <- function(arg, choices)
{
	if(missing(choices)) {
		fun <- sys.function(sys.parent())
		choices <- eval(fun[[as.character(substitute(arg))]])
	}
	if(is.null(arg)) return(choices[1])
	if(length(arg) == length(choices) && all(arg == choices)) return(choices[1])
	if(length(arg) != 1)
		stop("'arg' must be of length 1")
	i <- pmatch(arg, choices)
	if(is.na(i))
		stop(paste("'arg' should be one of ", paste("\"", choices, "\"", sep = "", collapse = ", "), sep = ""))
	choices[i]
}

# The call with every argument named by the formal it matches, in the
# order of the formals.  Arguments matched by ... are appended with their
# own names, or with expand.dots false are gathered as ... = list(...).
match.call <- function(definition = sys.function(sys.parent()), call = sys.call(sys.parent()),
	expand.dots = T)
{
	.Internal(match.call(definition, call, expand.dots), "S_amatch", T, 1)
}

# The names of the database at where (a search position or a database
# name) that are also found in the databases after it on the search list,
# or, with above, in those in front of it; sorted.
masked <- function(where = 1, above = F)
{
	.Internal(masked(where, 0, above), "S_masked", T, 0)
}
