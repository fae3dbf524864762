# "string" objects: character data held as one text buffer and an offset
# per string (class "string"), with a hashed table of the strings that
# makes equal strings share one copy, and levels kept as a table keyed by
# text offsets.

# x as a "string" object; with table, equal strings share their text;
# levels as for levels<-; the strings equal to na are missing.
string <- function(x = character(0), table = T, levels = NULL, na = character(0))
.Call("s_character_to_string", x, table, levels, na)

# A factor gives its labels, keeping its levels.
as.string <- function(x)
if(is.string(x)) x else if(is.factor(x)) factorToString(x) else .Call("s_any_to_string", x)

is.string <- function(x)
is(x, "string")

# The levels a "string" object gets when asked for levels it does not
# have: its distinct strings, sorted, without NA (as levels(x) <- T sets them).
standardLevels <- function(x)
.Call("s_standard_levels", as.string(x))

# The integer codes of a "string" object in its levels (standard levels
# when it has none), with the levels attribute when with.levels.
levelsIndex <- function(x, with.levels = F)
.Call("s_levels_index", x, with.levels)

# A factor as a "string" object whose levels are the factor's levels.
factorToString <- function(x)
.Call("s_factor_to_string", x)

match.string <- function(x, table, nomatch = NA, incomparables = F)
{
	if(is.string(table))
		.Call("s_match_string_positions", x, table, as.integer(nomatch))
	else match(.Call("s_string_to_character", x), table, nomatch, incomparables)
}

# Equal strings share a key, so repeats are found among the keys.
duplicated.string <- function(x, incomparables = F)
duplicated(.Call("s_string_keys", x))

unique.string <- function(x, incomparables = F)
x[!duplicated(.Call("s_string_keys", x))]

as.character.string <- function(x)
.Call("s_string_to_character", x)

print.string <- function(x, ...)
{
	print(.Call("s_string_to_character", x), ...)
	invisible(x)
}

# A regular expression for subscripts: x[regularExpression("^a")] selects
# the elements of x that the pattern matches.
regularExpression <- function(pattern)
{
	x <- .Call("new_object", "regularExpression")
	x@pattern <- as.character(pattern)
	x
}
