# A method looked up and not found is looked for again as soon as one could
# have appeared: assigned in frame 1 or on the working data (also in the
# middle of a loop that keeps missing it), attached, or made for the class
# by setMethod; and one removed is no longer found.
options(warn = -1)
z <- list(a = 1)
oldClass(z) <- "probe"
z$a
"$.probe" <- function(x, name) "method"
z$a
rm("$.probe")
z$a
f <- function(x) x$a
f(z)
assign("$.probe", function(x, name) "stored", where = 1)
f(z)
remove("$.probe", where = 1)
f(z)
g <- function(x) {
	r <- character(4)
	for(i in 1:4) {
		if(i == 2) assign("$.probe", function(x, name) "late", where = 1)
		if(i == 4) remove("$.probe", where = 1)
		r[i] <- as.character(x$a)
	}
	r
}
g(z)
f(z)
attach(list("$.probe" = function(x, name) "attached"), pos = 2)
f(z)
detach(2)
f(z)
is.na(z)
is.na.probe <- function(x) "is.na method"
is.na(z)
rm(is.na.probe)
is.na(z)
oldClass(z) <- "other"
"$.other" <- function(x, name) "other"
f(z)
length(z)
setMethod("length", "other", function(x) 99)
length(z)
removeMethod("length", "other")
length(z)
rm("$.other", z, f, g)
