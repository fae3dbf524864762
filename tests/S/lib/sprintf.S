# sprintf against Python's % formatting (golden/make_sprintf.py prints the
# table below): each conversion with flags, width and precision, * widths,
# integer literals given to %f and whole doubles to %d.  The check lists
# the cases whose text differs.
cases <- list(
	list("%d", 42),
	list("%i", -7),
	list("%5d", 42),
	list("%-5d|", 42),
	list("%05d", -42),
	list("%+d", 5),
	list("% d", 5),
	list("%.3d", 7),
	list("%d", 2147483647),
	list("%d", 3.0),
	list("%d", -10000000000.0),
	list("%x", 255),
	list("%X", 255),
	list("%#x", 255),
	list("%o", 8),
	list("%8.3x", 10),
	list("%f", 3.14159265358979),
	list("%.2f", 2.675),
	list("%10.4f", -1.5),
	list("%-10.1f|", 99.95),
	list("%+.0f", 2.5),
	list("%#.0f", 3.0),
	list("%f", 1000000000000000.0),
	list("%.10f", 0.3333333333333333),
	list("%f", 2),
	list("%e", 12345.6789),
	list("%.2E", 0.000123),
	list("%12.3e", -6.02e+23),
	list("%e", 0.0),
	list("%g", 1e-05),
	list("%g", 123456789.0),
	list("%g", 0.0001234),
	list("%.3g", 3.14159),
	list("%#g", 1.0),
	list("%G", 1e-10),
	list("%10.4g|", 0.6666666666666666),
	list("%g", 100000.0),
	list("%g", 1000000.0),
	list("%s", "abc"),
	list("%5s|", "ab"),
	list("%-5s|", "ab"),
	list("%.2s", "abc"),
	list("%s and %s", "x", "y"),
	list("%d%%", 50),
	list("%%d"),
	list("%*d", 6, 42),
	list("%-*d|", 4, 7),
	list("%.*f", 3, 3.14159),
	list("%*.*e", 12, 2, 31415.9),
	list("a%sb%dc%.1fd", "-", 1, 2.25),
	list(""),
	list("no conversions"))
want <- c(
	"42",
	"-7",
	"   42",
	"42   |",
	"-0042",
	"+5",
	" 5",
	"007",
	"2147483647",
	"3",
	"-10000000000",
	"ff",
	"FF",
	"0xff",
	"10",
	"     00a",
	"3.141593",
	"2.67",
	"   -1.5000",
	"100.0     |",
	"+2",
	"3.",
	"1000000000000000.000000",
	"0.3333333333",
	"2.000000",
	"1.234568e+04",
	"1.23E-04",
	"  -6.020e+23",
	"0.000000e+00",
	"1e-05",
	"1.23457e+08",
	"0.0001234",
	"3.14",
	"1.00000",
	"1E-10",
	"    0.6667|",
	"100000",
	"1e+06",
	"abc",
	"   ab|",
	"ab   |",
	"ab",
	"x and y",
	"50%",
	"%d",
	"    42",
	"7   |",
	"3.142",
	"    3.14e+04",
	"a-b1c2.2d",
	"",
	"no conversions")
got <- sapply(cases, function(case) do.call("sprintf", case))
which(got != want)
# Vectorised: every argument and the format recycled to the longest; an
# empty argument gives an empty result.
sprintf("%s-%d", c("a", "b"), 1:4)
sprintf(c("%d", "<%3d>"), 7)
sprintf("%5.1f%%", c(12.34, 5))
sprintf("%d", integer(0))
sprintf("%*d|", c(2, 4), 1)
# Missing and special values keep the width, not the digits.
sprintf("%5d|", c(1, NA))
sprintf("%-6.2f|", c(NA, NaN, Inf, -Inf))
sprintf("%s", c("x", NA))
sprintf("%d %s", T, F)
sprintf("%s", c(1.5, 1/3, 1e-20))
sprintf("%s", factor(c("lo", "hi", "lo")))
sprintf("%d|%.1f", 2^31, 2^31)
# %x and %o of a negative integer show its 32 bits; wider whole doubles
# all of theirs.
sprintf("%x %o %X", -1, -8, -255)
sprintf("%x", 2^32)
sprintf("%s", NULL)
# Conversions that do not fit their argument, and too few arguments.
e <- try(sprintf("%d", 1.5))
e <- try(sprintf("value %5.2d", c(1, 2.5)))
e <- try(sprintf("%f", "a"))
e <- try(sprintf("%e", T))
e <- try(sprintf("%d and %d", 1))
e <- try(sprintf("%*d", 5))
e <- try(sprintf("%q", 1))
e <- try(sprintf("%5", 1))
e <- try(sprintf("%s", list(1, 2)))
