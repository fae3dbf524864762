# A class with slots that contains a basic class holds that class's data in
# its first slot, ".Data": new() takes the data as an unnamed argument (of
# a class the slot's class extends, converted to it), as() gives the data
# back and replaces it, length and [ work on it, and arithmetic on the
# object works on the data and gives plain data.  A subclass keeps the
# data slot first.
setClass("Meters", representation(unit = "character"), contains = "numeric",
	validity = function(object) if(all(object@.Data >= 0)) T else "negative length")
setClass("Tags", representation(sep = "character"), contains = "character")
setClass("Counts", representation(what = "character"), contains = "integer")
setClass("Bag", representation(n = "numeric"), contains = "list")
setClass("Km", representation(scale = "numeric"), contains = "Meters")
# Each row: the object, the basic class it contains, its data (whole
# numbers are integers, turned to double by a "numeric" data part).
cases <- list(
	list(new("Meters", c(1.5, 2), unit = "m"), "numeric", c(1.5, 2)),
	list(new("Meters", 1:3, unit = "m"), "numeric", as.numeric(1:3)),
	list(new("Tags", c("a", "b"), sep = ","), "character", c("a", "b")),
	list(new("Counts", 1:3, what = "n"), "integer", 1:3),
	list(new("Bag", list(1, "a"), n = 2), "list", list(1, "a")),
	list(new("Km", c(3.5, 4), unit = "km", scale = 1000), "numeric", c(3.5, 4)))
for(case in cases) {
	x <- case[[1]]
	data <- case[[3]]
	print(c(class(x), paste(slotNames(x), collapse = " "), storage.mode(x@.Data), identical(x@.Data, data),
		identical(as(x, case[[2]]), data), is(x, case[[2]]), length(x), identical(x[2], data[2])))
}
# The other slots are kept beside the data.
k <- cases[[6]][[1]]
c(k@unit, k@scale)
# Arithmetic and comparison work on the data and drop the class.
m <- cases[[1]][[1]]
m + 1
m * m
-m
m > 1.6
m[m > 1.6]
cases[[4]][[1]] * 2
k + 1
paste(cases[[3]][[1]], collapse = "+")
cases[[5]][[1]][[2]]
# The operators never write into the object's own data, also where the
# object is a function's own temporary.
f <- function(x) { y <- x + 1; z <- -x; w <- sqrt(x); x@.Data }
g <- function() { a <- new("Meters", c(1.5, 2), unit = "m"); b <- a * 10; a@.Data }
list(f(m), g(), m@.Data)
# The data replaced, in its slot's class.
as(m, "numeric") <- 4:5
list(m@.Data, storage.mode(m@.Data), m@unit)
# Data of no class the slot takes, and data the validity method refuses;
# a subclass is checked by a validity method of its own only.
r <- try(new("Meters", "a", unit = "m"))
r <- try(new("Meters", -1, unit = "m"))
new("Km", -1, unit = "km", scale = 1)@.Data
