# The value a function hands back is the one its body made: an on.exit
# expression that rebinds or changes in place the local or argument that
# is the value leaves the value as it was.
rebind <- function(x) { on.exit(x <- 100); x }
element <- function() { x <- c(2, 3); on.exit(x[1] <- 100); x }
grow <- function(x) { on.exit(x <- x + 1); x }
returned <- function() { x <- 1:3; on.exit(x[2] <- as.integer(0)); return(x) }
component <- function() { l <- list(a = c(1, 2)); on.exit(l$a[1] <- 100); l$a }
whole <- function() { l <- list(a = 1, b = 2); on.exit(l$a <- 100); l }
y <- 5
checked <- function() {
	print(list(rebind(2), element(), grow(y), y, returned(), component(), whole()))
	invisible()
}
checked()
# The same with the storage checks on.
options(check = T)
checked()
options(check = F)
# The expression still sees and changes the frame's own bindings.
seen <- function() { x <- 1; on.exit(cat("x was", x, "\n")); x <- 2; x * 10 }
seen()
