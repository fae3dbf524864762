# The missing string: what makes it, what keeps it, what writes it out.
# Each case gives is.na of its result, then the result; the texts "NA" and
# "<NA>" and the empty text are ordinary strings throughout.
cases <- list(
	from.logical = expression(as.character(c(T, NA, F))),
	from.integer = expression(as.character(as.integer(c(1, NA)))),
	from.double = expression(as.character(c(1.5, NA, NaN, Inf))),
	from.complex = expression(as.character(c(1+2i, NA))),
	combined = expression(c("a", NA, "NA", "<NA>", "")),
	subscript = expression(c("a", NA, "b")[c(2, 3, 2)]),
	rep = expression(rep(c(NA, "b"), 2)),
	unlisted = expression(unlist(list("a", NA))),
	upper = expression(toupper(c("ab", NA))),
	substring = expression(substring(c("abc", NA), 2)),
	substr.na.start = expression(substr("abc", NA, 2)),
	sub = expression(sub("a", "z", c("ab", NA))),
	paste = expression(paste("x", c(NA, "y"))),
	sprintf = expression(sprintf("<%s>", c("a", NA))),
	format = expression(format(c("abc", NA))))
for(case in names(cases)) {
	v <- eval(cases[[case]])
	cat(format(case, width = 16), format(is.na(v)), "|", v, "\n")
}
# An NA or out-of-range subscript, a gap left by assigning past the end
# and length<- give empty texts, not missing strings.
c("a", "b")[c(1, NA, 5)]
x <- c("a", "b"); x[5] <- "e"; x
x <- c("a", "b"); length(x) <- 3; x
x <- c("a", "b"); x[2] <- NA; is.na(x)
# Comparison with a missing string is NA; == never matches its text.
c("a", NA, "<NA>") == "<NA>"
c("a", NA) < "b"
"NA" == as.character(NA)
# Numbers and logicals from character.
as.numeric(c("1.5", NA, "NA")); as.logical(c("T", NA)); as.integer(as.character(NA))
nchar(c("abc", NA, ""))
any(is.na(c("a", NA))); any(is.na(c("a", "NA"))); which.na(c("a", NA, "b", NA))
# Deparsed, dumped and restored.
y <- c("a", NA, "NA", "<NA>", "", "N", "\\N")
dput(y); dput(as.character(NA)); dput(as.character(c(NA, NA)))
identical(is.na(eval(parse(text = deparse(y)))), is.na(y))
mode(eval(parse(text = deparse(as.character(NA)))))
data.dump("y", "y.dump")
attach(NULL, pos = 2, name = "scratch")
data.restore("y.dump", where = 2)
y2 <- get("y", where = 2)
is.na(y2); identical(y2[!is.na(y2)], y[!is.na(y)])
y.saved <- y
dump("y", file = "y.S"); rm(y); source("y.S"); is.na(y); identical(y, y.saved)
