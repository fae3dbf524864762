# Removing from the working database warns about a name that is not there,
# with or without where = 1, and is quiet about a name just assigned.
options(warn = 1)
remove("nosuch")
remove("gone", where = 1)
x <- 1
remove("x")
exists("x")
remove(c("x", "neither"))
