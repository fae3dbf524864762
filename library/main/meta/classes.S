# The built-in classes: class definitions (a classRepresentation: slot
# classes, contains, virtual, -, prototype, validity, access, slot names)
# read by the engine on first use.

# "vector" is virtual: the classes of the vector modes extend it, and an
# object of one of them is a "vector" as it is.
"C#vector" <- list(character(0), list(), T, NULL, NULL, T, character(0), character(0))

# The classes of the vector modes: their prototypes are the empty vectors
# of the modes.  "integer" and "single" also extend "numeric"; they name
# "vector" themselves, so that an integer taken as a vector stays integer
# rather than passing through "numeric".
"C#logical" <- list(character(0), list(vector = T), F, NULL, logical(0), T, character(0), character(0))
"C#numeric" <- list(character(0), list(vector = T), F, NULL, numeric(0), T, character(0), character(0))
"C#integer" <- list(character(0), list(numeric = T, vector = T), F, NULL, integer(0), T, character(0),
	character(0))
"C#single" <- list(character(0), list(numeric = T, vector = T), F, NULL, vector("single", 0), T,
	character(0), character(0))
"C#complex" <- list(character(0), list(vector = T), F, NULL, complex(0), T, character(0), character(0))
"C#character" <- list(character(0), list(vector = T), F, NULL, character(0), T, character(0),
	character(0))
"C#list" <- list(character(0), list(vector = T), F, NULL, list(), T, character(0), character(0))
"C#raw" <- list(character(0), list(vector = T), F, NULL, vector("raw", 0), T, character(0), character(0))

# A structure holds its data as its first component and its attributes as
# the components after it, by name; its prototype (a list, made a structure
# by new()) holds no data yet.  A structure is not itself a "vector": taken
# as a vector it gives its data part.  The classes of the structures the
# engine makes by attributes extend it: a vector with names ("named": the
# data and the names), arrays and matrices (".Data", ".Dim" and, when set,
# ".Dimnames"), time series (".Data" and ".Tsp") and categories (".Data"
# and ".Label").
"C#structure" <- list(character(0), list(), F, NULL, list(NULL), T, character(0), character(0))
"C#named" <- list(character(0), list(structure = T), F, NULL, structure(logical(0), names = character(0)),
	T, character(0), character(0))
"C#array" <- list(character(0), list(structure = T), F, NULL, array(logical(0), 0), T, character(0),
	character(0))
"C#matrix" <- list(character(0), list(array = T), F, NULL, matrix(logical(0), 0, 0), T, character(0),
	character(0))
"C#ts" <- list(character(0), list(structure = T), F, NULL, structure(NA, .Tsp = c(1, 1, 1)), T,
	character(0), character(0))
"C#category" <- list(character(0), list(structure = T), F, NULL,
	structure(integer(0), .Label = character(0)), T, character(0), character(0))
