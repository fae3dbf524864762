# Arguments that cannot work are S errors naming them; lengths that do not
# recycle draw a warning, as in arithmetic.  The warnings come from the
# last task, so that batch and piped runs print them at the same place.
m <- matrix(1:6, 2)
r <- try(sweep(m, 3, 1))
r <- try(sweep(m, c(1, NA), 1))
r <- try(matrix(1, 1e6, 1e6))
r <- try(options(digits = -1))
r <- try(options(digits = 23))
r <- try(options(digits = c(3, 4)))
r <- try(options(digits = "x"))
options()$digits
options(digits = 22)
options(digits = 7)
options()$digits
# Lengths that fit: no warning.
sweep(m, 2, 1:3)
sweep(m, 1, 1:2, "*")
mapply(function(a, b) a + b, 1:4, 1:2)
split(1:4, c(1, 2))
# No rows: a row function gives an empty number vector; a column function
# sees each empty column.
apply(matrix(0, 0, 3), 1, sum)
apply(matrix(0, 0, 3), 2, sum)
x <- apply(array(0, c(0, 2, 3)), c(1, 3), sum)
c(mode(x), dim(x))
# Lengths that do not recycle.
{
	print(sweep(m, 1, 1:3))
	print(mapply(function(a, b) a + b, 1:3, 1:2))
	print(split(1:3, c("a", "b", "a", "b", "a")))
	print(split(1:5, c(1, 2)))
}
