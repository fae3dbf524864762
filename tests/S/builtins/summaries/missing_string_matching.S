# Matching, sets, ordering and factors with the missing string: it matches
# itself only (never the text "<NA>"), sorts last, and is no level of a
# factor unless asked for.
x <- c("b", NA, "<NA>", "a", "", NA)
cases <- list(
	match = expression(match(x, c(NA, "<NA>"))),
	match.text = expression(match("<NA>", x)),
	match.missing = expression(match(as.character(NA), x)),
	in.set = expression(x %in% NA),
	unique = expression(unique(x)),
	duplicated = expression(duplicated(x)),
	order = expression(order(x)),
	sort = expression(sort(x)),
	sort.na.last = expression(sort(x, na.last = T)),
	codes = expression(codes(factor(x))),
	levels = expression(levels(factor(x))),
	levels.kept = expression(levels(factor(x, exclude = NULL))),
	labels = expression(as.character(factor(c("u", NA)))),
	table = expression(as.vector(table(x))),
	identical = expression(identical(as.character(NA), "<NA>")),
	all.equal = expression(all.equal(c("a", NA), c("a", "<NA>"))))
for(case in names(cases)) {
	v <- eval(cases[[case]])
	cat(format(case, width = 14), if(is.character(v)) ifelse(is.na(v), "(NA)", paste("'", v, "'", sep = "")) else v, "\n")
}
factor(c("u", NA, "v", "u"))
is.na(factor(c("u", NA)))
summary(factor(c("u", NA, "v", "u")))
# Levels named by the missing string can be given and told apart from "<NA>".
f <- factor(c("<NA>", NA, "w"), levels = c("<NA>", NA, "w"), exclude = NULL)
codes(f); is.na(levels(f))
