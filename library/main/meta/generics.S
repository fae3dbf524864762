# The generic functions of the chapter: show, which auto-printing calls on
# every value (its default prints the object), and the coerce generics of
# setAs (no default).  A method set for them in any chapter is selected by
# the classes of the arguments.

"M#show" <- .genericTable("show", .genericOf(show, "show"), .showDefault, "object")

"M#coerce" <- .genericTable("coerce", coerce, NULL, c("object", "to"))

"M#coerce<-" <- .genericTable("coerce<-", get("coerce<-"), NULL, c("object", "to"))

"Generics" <- c("show", "coerce", "coerce<-")
