# Constants: pi, the letters and the names of the months.

pi <- 3.14159265358979323846

letters <- c("a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
	"n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z")

LETTERS <- c("A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
	"N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z")

month.name <- c("January", "February", "March", "April", "May", "June", "July",
	"August", "September", "October", "November", "December")

month.abb <- c("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
	"Oct", "Nov", "Dec")

# The arithmetic of this machine: IEEE double and single precision, 32-bit
# S integers.  Each power of two is exact, so the extremes are too.
.Machine <- list(double.eps = 2^-52, double.neg.eps = 2^-53, double.xmin = 2^-1022,
	double.xmax = (2 - 2^-52) * 2^1023, double.base = 2, double.digits = 53,
	double.rounding = 5, double.guard = 0, double.ulp.digits = -52,
	double.neg.ulp.digits = -53, double.exponent = 11, double.min.exp = -1022,
	double.max.exp = 1024, integer.max = 2147483647, single.eps = 2^-23,
	single.neg.eps = 2^-24, single.xmin = 2^-126, single.xmax = (2 - 2^-23) * 2^127,
	single.digits = 24, sizeof.long = 8, sizeof.pointer = 8)
