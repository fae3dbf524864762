# The generic functions of the chapter: show, which auto-printing calls on
# every value (its default prints the object), and the coerce generics of
# setAs (no default).  A method set for them in any chapter is selected by
# the classes of the arguments.

"M#show" <- .genericTable("show", .genericOf(show, "show"), .showDefault, "object")

"M#coerce" <- .genericTable("coerce", coerce, NULL, c("object", "to"))

"M#coerce<-" <- .genericTable("coerce<-", get("coerce<-"), NULL, c("object", "to"))

# The generics of user-defined databases (databases.S): only dbdetach has a
# default, since a list database is told of its detach too.
"M#dbobjects" <- .genericTable("dbobjects", dbobjects, NULL, "db")
"M#dbexists" <- .genericTable("dbexists", dbexists, NULL, c("db", "name"))
"M#dbread" <- .genericTable("dbread", dbread, NULL, c("db", "name"))
"M#dbwrite" <- .genericTable("dbwrite", dbwrite, NULL, c("db", "name", "value"))
"M#dbremove" <- .genericTable("dbremove", dbremove, NULL, c("db", "name"))
"M#dbdetach" <- .genericTable("dbdetach", dbdetach, function(db, position) invisible(NULL), c("db", "position"))

# The operators are generics of the groups "Arith", "Compare" and "Logic",
# which belong to the group "Ops": a method set for a group serves every
# operator of it.  An operator's generic is the built-in function itself,
# also its default: its internal code selects a method by signature only
# for operands of classes with slots, and for structures of a defined class
# when the operator's table holds a method for a class of structures.  The
# "Compare" table, with its methods for "string" objects, is in strings.S.

"M#+" <- .genericTable("+", get("+"), get("+"), c("e1", "e2"), "Arith")
"M#-" <- .genericTable("-", get("-"), get("-"), c("e1", "e2"), "Arith")
"M#*" <- .genericTable("*", get("*"), get("*"), c("e1", "e2"), "Arith")
"M#/" <- .genericTable("/", get("/"), get("/"), c("e1", "e2"), "Arith")
"M#^" <- .genericTable("^", get("^"), get("^"), c("e1", "e2"), "Arith")
"M#%%" <- .genericTable("%%", get("%%"), get("%%"), c("e1", "e2"), "Arith")
"M#%/%" <- .genericTable("%/%", get("%/%"), get("%/%"), c("e1", "e2"), "Arith")
"M#==" <- .genericTable("==", get("=="), get("=="), c("e1", "e2"), "Compare")
"M#!=" <- .genericTable("!=", get("!="), get("!="), c("e1", "e2"), "Compare")
"M#<" <- .genericTable("<", get("<"), get("<"), c("e1", "e2"), "Compare")
"M#<=" <- .genericTable("<=", get("<="), get("<="), c("e1", "e2"), "Compare")
"M#>" <- .genericTable(">", get(">"), get(">"), c("e1", "e2"), "Compare")
"M#>=" <- .genericTable(">=", get(">="), get(">="), c("e1", "e2"), "Compare")
"M#&" <- .genericTable("&", get("&"), get("&"), c("e1", "e2"), "Logic")
"M#|" <- .genericTable("|", get("|"), get("|"), c("e1", "e2"), "Logic")

# The group generics have no default: an operator without a method of its
# own or of its groups runs its built-in default.
# A timeDate and a timeSpan together find two old-style Ops methods, which
# the old dispatch refuses: "Arith" takes that pair to the time arithmetic.
"M#Arith" <- .genericTable("Arith", .genericOf(function(e1, e2) NULL, "Arith"), NULL, c("e1", "e2"), "Ops",
	c("timeDate", "timeSpan", "timeSpan", "timeDate"),
	list(function(e1, e2) .time.ops(e1, e2, .Generic), function(e1, e2) .time.ops(e1, e2, .Generic)))
"M#Logic" <- .genericTable("Logic", .genericOf(function(e1, e2) NULL, "Logic"), NULL, c("e1", "e2"), "Ops")
"M#Ops" <- .genericTable("Ops", .genericOf(function(e1, e2) NULL, "Ops"), NULL, c("e1", "e2"))

"Generics" <- c("show", "coerce", "coerce<-", "dbobjects", "dbexists", "dbread", "dbwrite", "dbremove",
	"dbdetach", "+", "-", "*", "/", "^", "%%", "%/%", "==", "!=", "<",
	"<=", ">", ">=", "&", "|", "Arith", "Compare", "Logic", "Ops")

# The groups of the generics, read for a generic whose table names none
# (one a chapter's setGeneric made): the generics, then their groups.
"Groups" <- c("+", "-", "*", "/", "^", "%%", "%/%", "==", "!=", "<", "<=", ">", ">=", "&", "|",
	"Arith", "Compare", "Logic",
	rep("Arith", 7), rep("Compare", 6), rep("Logic", 2), rep("Ops", 3))
