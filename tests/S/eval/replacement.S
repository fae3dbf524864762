# Replacement functions written in S: the value they return replaces the
# object, and lives as long as the object does, also when it is made of
# texts or elements made inside the replacement call.
"up<-" <- function(x, value) toupper(value)
k <- "a"
up(k) <- "b"
junk <- paste("overwrite", 1:20)
k
"second<-" <- function(x, value) { x[2] <- value; x }
z <- c("p", "q")
second(z) <- "r"
junk <- paste("again", 1:20)
z
"el2<-" <- function(x, value) { x[[2]] <- paste(value, "!"); x }
l <- list(1, "b")
el2(l) <- "two"
junk <- paste("more", 1:20)
l
"redim<-" <- function(x, value) { dim(x) <- value; x }
m <- 1:6
redim(m) <- c(2, 3)
m
"dbl<-" <- function(x, value) x * value
d <- c(1.5, 2)
dbl(d) <- 2
d
inside <- function() {
	s <- c("x", "y")
	second(s) <- "w"
	junk <- paste("inner", 1:20)
	s
}
inside()
