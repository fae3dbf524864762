# Replacement functions called by name, "[[<-"(x, i, value = v): the value
# is the changed copy, as y <- x; y[[i]] <- v; y gives it, and the object
# given stays as it was, also for values held by nothing but the object and
# for later changes of either.  Each case is run at top level and in a
# function; it rebuilds the original to compare with and reports "ok" or
# what went wrong.
check <- function(label, given, kept, got, want) {
	if (!identical(given, kept)) return(paste(label, ": the object given changed"))
	if (!identical(got, want)) return(paste(label, ": not the replaced value"))
	given[[1]] <- NA
	if (!identical(got, want)) return(paste(label, ": a later change of the object reached the value"))
	got[[1]] <- want[[1]]
	if (is.na(given[[1]])) paste(label, "ok")
	else paste(label, ": a later change of the value reached the object")
}
"second<-" <- function(x, value) { x[[2]] <- value; x }
cases <- list(
	quote({ x <- list(1, 2, 3); y <- "[[<-"(x, 6, value = 9); r <- x; r[[6]] <- 9
		check("[[<- beyond the length", x, list(1, 2, 3), y, r) }),
	quote({ x <- list(1, 2, 3); y <- "[[<-"(x, 2, value = "b"); r <- x; r[[2]] <- "b"
		check("[[<- an element", x, list(1, 2, 3), y, r) }),
	quote({ x <- list(1, 2, 3); y <- "[[<-"(x, 1, value = NULL); r <- x; r[[1]] <- NULL
		check("[[<- NULL deletes", x, list(1, 2, 3), y, r) }),
	quote({ x <- list(1, 2, 3); y <- "[[<-"(x, 1, value = list(7, 8)); r <- x; r[[1]] <- list(7, 8)
		check("[[<- a list value", x, list(1, 2, 3), y, r) }),
	quote({ x <- list(a = 1, b = 2); y <- "[[<-"(x, "c", value = 3); r <- x; r[["c"]] <- 3
		check("[[<- a new name", x, list(a = 1, b = 2), y, r) }),
	quote({ x <- list(1, 2, 3); y <- "[[<-"(c(x), 1, value = NULL); r <- x; r[[1]] <- NULL
		check("[[<- a call's value", x, list(1, 2, 3), y, r) }),
	quote({ x <- list(1, 2, 3); y <- "[[<-"(c(x), 1, value = list(7, 8)); r <- x; r[[1]] <- list(7, 8)
		check("[[<- a list into a call's value", x, list(1, 2, 3), y, r) }),
	quote({ x <- c(1, 2, 3); y <- "[[<-"(x, 2, value = 20); r <- x; r[[2]] <- 20
		check("[[<- a vector", x, c(1, 2, 3), y, r) }),
	quote({ x <- c(1.5, 2, 3); y <- "[<-"(x, 2, value = 20); r <- x; r[2] <- 20
		check("[<- a vector", x, c(1.5, 2, 3), y, r) }),
	quote({ x <- c(1, 2, 3); y <- "[<-"(x, 5, value = 9); r <- x; r[5] <- 9
		check("[<- beyond the length", x, c(1, 2, 3), y, r) }),
	quote({ x <- list(1, 2, 3); y <- "[<-"(x, c(1, 3), value = list("p", "q")); r <- x; r[c(1, 3)] <- list("p", "q")
		check("[<- a list", x, list(1, 2, 3), y, r) }),
	quote({ x <- list(a = 1, b = 2); y <- "$<-"(x, "b", 5); r <- x; r$b <- 5
		check("$<-", x, list(a = 1, b = 2), y, r) }),
	quote({ x <- list(a = 1, b = 2); y <- "$<-"(x, "a", NULL); r <- x; r$a <- NULL
		check("$<- NULL deletes", x, list(a = 1, b = 2), y, r) }),
	quote({ x <- c(1, 2, 3); y <- "names<-"(x, c("a", "b", "c")); r <- x; names(r) <- c("a", "b", "c")
		check("names<-", x, c(1, 2, 3), y, r) }),
	quote({ x <- list(1, 2); y <- "names<-"(x, value = c("a", "b")); r <- x; names(r) <- c("a", "b")
		check("names<- of a list", x, list(1, 2), y, r) }),
	quote({ x <- c(1, 2, 3); y <- "attr<-"(x, "u", 5); r <- x; attr(r, "u") <- 5
		check("attr<-", x, c(1, 2, 3), y, r) }),
	quote({ x <- c(1, 2, 3, 4); y <- "dim<-"(x, value = c(2, 2)); r <- x; dim(r) <- c(2, 2)
		check("dim<-", x, c(1, 2, 3, 4), y, r) }),
	quote({ x <- factor(c("a", "b", "a")); y <- "levels<-"(x, c("lo", "hi")); r <- x; levels(r) <- c("lo", "hi")
		check("levels<-", x, factor(c("a", "b", "a")), y, r) }),
	quote({ x <- c(1, 2, 3); y <- "length<-"(x, 5); r <- x; length(r) <- 5
		check("length<-", x, c(1, 2, 3), y, r) }),
	quote({ x <- list(1, 2, 3); y <- "el<-"(x, 2, value = "z"); r <- x; el(r, 2) <- "z"
		check("el<-", x, list(1, 2, 3), y, r) }),
	quote({ x <- list(a = 1, b = 2); y <- "elNamed<-"(x, "b", value = 9); r <- x; elNamed(r, "b") <- 9
		check("elNamed<-", x, list(a = 1, b = 2), y, r) }),
	quote({ x <- c(1, 2); y <- "class<-"(x, "kind"); r <- x; class(r) <- "kind"
		check("class<-", x, c(1, 2), y, r) }),
	quote({ x <- list(1, 2, 3); y <- "second<-"(x, value = "s"); r <- x; second(r) <- "s"
		check("second<- written in S", x, list(1, 2, 3), y, r) }))
for (i in seq(along = cases)) print(eval(cases[[i]]))
inside <- function(cases) {
	found <- character(0)
	for (i in seq(along = cases)) found <- c(found, eval(cases[[i]]))
	found
}
inside(cases)
# The object is still sound for the replacement road afterwards.
{
	x <- list(1, 2, 3)
	y <- "[[<-"(x, 6, value = 9)
	x[[2]] <- "two"
	y[[1]] <- "one"
	list(unlist(x), length(y), y[[1]], y[[2]])
}
# A call that fails leaves the object whole and its count right: a later
# change of it copies no more and no less than before.
x <- list(1, 2, 3)
r <- try("[[<-"(x, c(1, 2), value = 1), silent = T)
x[[2]] <- "b"
y <- "[[<-"(x, 3, value = "c")
list(unlist(x), unlist(y))
failing <- function() {
	x <- c(1, 2, 3)
	r <- try("[[<-"(x, c(1, 2), value = 1), silent = T)
	x[[2]] <- 5
	y <- "[<-"(x, 3, value = 7)
	list(x, y)
}
failing()
