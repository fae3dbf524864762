# The "string" class: strings held as one raw text buffer ("text", each
# string ending in a NUL byte) and one 1-based offset into it per string
# ("offsets", NA for a missing string), with an optional hashed table of
# the strings ("stringTable", class "indexLookup") and of the levels
# ("levelsTable", class "levelsLookup").  Level keys are offsets into the
# text, so "levelsLookup" extends "indexLookup": a subset keeps the text of
# an object with levels.  A "string" object is a character vector (and a
# vector) through its strings.

"C#string" <- list(c("integer", "raw", "integer", "integer"),
	list(character = list(T, function(from) .Call("s_string_to_character", from), NULL, F),
		vector = list(T, function(from) .Call("s_string_to_character", from), NULL, F)),
	F, NULL, list(integer(0), vector("raw", 0), integer(0), integer(0)), T, character(0),
	c("offsets", "text", "stringTable", "levelsTable"))

"C#indexLookup" <- list(character(0), list(integer = T, vector = T), F, NULL, integer(0), T, character(0), character(0))

"C#levelsLookup" <- list(character(0), list(indexLookup = T, integer = T, vector = T), F, NULL, integer(0), T,
	character(0), character(0))

# A regular expression as a subscript: the elements whose strings it
# matches (extended syntax).  The patterns are its "pattern" slot.
"C#regularExpression" <- list("character",
	list(character = list(T, function(from) from@pattern, NULL, F)),
	F, NULL, list(character(0)), T, character(0), "pattern")

# "string" objects compare as their strings: the "Compare" group method for
# a "string" operand on either side.  A timeDate with a timeSpan finds two
# old-style Ops methods, which the old dispatch refuses: the pair comes to
# the time comparisons, which refuse it with their own message.
"M#Compare" <- .genericTable("Compare", .genericOf(function(e1, e2) NULL, "Compare"), NULL, c("e1", "e2"),
	"Ops", c("string", "ANY", "ANY", "string", "timeDate", "timeSpan", "timeSpan", "timeDate"),
	list(function(e1, e2) get(.Generic)(as.character(e1), as.character(e2)),
		function(e1, e2) get(.Generic)(as.character(e1), as.character(e2)),
		function(e1, e2) .time.ops(e1, e2, .Generic), function(e1, e2) .time.ops(e1, e2, .Generic)))
