# merge against pandas.merge on the same frames (golden/make_merge.py prints
# the frames, the cases and the expected columns below, pandas' result put
# in S's shape: keys, then the other columns of x, then those of y; rows by
# the keys).  Each case gives "same" or what differs; string columns must
# come back as factors.
x <- data.frame(k = c(3, 1, 2, 1, 5), a = c("p", "q", "r", "s", "t"), v = c(1.5, 2.5, 3.5, 4.5, 5.5))
y <- data.frame(k = c(1, 3, 4, 1, 6), b = c(10, 30, 40, 11, 60), v = c(0.1, 0.3, 0.4, 0.01, 0.6))
z <- data.frame(key = c(2, 1, 7), c = c(200.5, 100.5, 700.5))
p <- data.frame(k1 = c(1, 1, 2, 2), k2 = c("u", "w", "u", "w"), val = c(1.25, 2.25, 3.25, 4.25))
q <- data.frame(k1 = c(2, 1, 2, 3), k2 = c("u", "w", "w", "u"), other = c(7, 8, 9, 10))
d1 <- data.frame(g = c(1, 1, 2), left = c(1.5, 2.5, 3.5))
d2 <- data.frame(g = c(1, 2, 1, 1), right = c(10, 20, 30, 40))
far <- data.frame(k = c(100, 200), f = c(0.5, 0.25))
f1 <- data.frame(name = c("b", "a", "c", "b"), n1 = c(1, 2, 3, 4))
f2 <- data.frame(name = c("c", "d", "a"), n2 = c(30, 40, 10))
cases <- list(
	one.key = expression(merge(x, y, by = "k")),
	two.keys = expression(merge(p, q, by = c("k1", "k2"))),
	by.x.by.y = expression(merge(x, z, by.x = "k", by.y = "key")),
	all = expression(merge(x, y, by = "k", all = T)),
	all.x = expression(merge(x, y, by = "k", all.x = T)),
	all.y = expression(merge(x, z, by.x = "k", by.y = "key", all.y = T)),
	two.keys.all = expression(merge(p, q, all = T)),
	duplicates.default.by = expression(merge(d1, d2)),
	no.common = expression(merge(x, far, by = "k")),
	no.common.all = expression(merge(x, far, by = "k", all = T)),
	factor.key = expression(merge(f1, f2, by = "name")),
	factor.key.all = expression(merge(f1, f2, by = "name", all = T)),
	suffixes = expression(merge(x, y, by = "k", suffixes = c("_l", "_r"))))
want <- list(
	one.key = list(names = c("k", "a", "v.x", "b", "v.y"),
		values = list(c(1, 1, 1, 1, 3), c("q", "q", "s", "s", "p"), c(2.5, 2.5, 4.5, 4.5, 1.5), c(10, 11, 10, 11, 30), c(0.1, 0.01, 0.1, 0.01, 0.3))),
	two.keys = list(names = c("k1", "k2", "val", "other"),
		values = list(c(1, 2, 2), c("w", "u", "w"), c(2.25, 3.25, 4.25), c(8, 7, 9))),
	by.x.by.y = list(names = c("k", "a", "v", "c"),
		values = list(c(1, 1, 2), c("q", "s", "r"), c(2.5, 4.5, 3.5), c(100.5, 100.5, 200.5))),
	all = list(names = c("k", "a", "v.x", "b", "v.y"),
		values = list(c(1, 1, 1, 1, 2, 3, 4, 5, 6), c("q", "q", "s", "s", "r", "p", NA, "t", NA), c(2.5, 2.5, 4.5, 4.5, 3.5, 1.5, NA, 5.5, NA), c(10.0, 11.0, 10.0, 11.0, NA, 30.0, 40.0, NA, 60.0), c(0.1, 0.01, 0.1, 0.01, NA, 0.3, 0.4, NA, 0.6))),
	all.x = list(names = c("k", "a", "v.x", "b", "v.y"),
		values = list(c(1, 1, 1, 1, 2, 3, 5), c("q", "q", "s", "s", "r", "p", "t"), c(2.5, 2.5, 4.5, 4.5, 3.5, 1.5, 5.5), c(10.0, 11.0, 10.0, 11.0, NA, 30.0, NA), c(0.1, 0.01, 0.1, 0.01, NA, 0.3, NA))),
	all.y = list(names = c("k", "a", "v", "c"),
		values = list(c(1.0, 1.0, 2.0, 7.0), c("q", "s", "r", NA), c(2.5, 4.5, 3.5, NA), c(100.5, 100.5, 200.5, 700.5))),
	two.keys.all = list(names = c("k1", "k2", "val", "other"),
		values = list(c(1, 1, 2, 2, 3), c("u", "w", "u", "w", "u"), c(1.25, 2.25, 3.25, 4.25, NA), c(NA, 8.0, 7.0, 9.0, 10.0))),
	duplicates.default.by = list(names = c("g", "left", "right"),
		values = list(c(1, 1, 1, 1, 1, 1, 2), c(1.5, 1.5, 1.5, 2.5, 2.5, 2.5, 3.5), c(10, 30, 40, 10, 30, 40, 20))),
	no.common = list(names = c("k", "a", "v", "f"),
		values = list(numeric(0), character(0), numeric(0), numeric(0))),
	no.common.all = list(names = c("k", "a", "v", "f"),
		values = list(c(1, 1, 2, 3, 5, 100, 200), c("q", "s", "r", "p", "t", NA, NA), c(2.5, 4.5, 3.5, 1.5, 5.5, NA, NA), c(NA, NA, NA, NA, NA, 0.5, 0.25))),
	factor.key = list(names = c("name", "n1", "n2"),
		values = list(c("a", "c"), c(2, 3), c(10, 30))),
	factor.key.all = list(names = c("name", "n1", "n2"),
		values = list(c("a", "b", "b", "c", "d"), c(2.0, 1.0, 4.0, 3.0, NA), c(10.0, NA, NA, 30.0, 40.0))),
	suffixes = list(names = c("k", "a", "v_l", "b", "v_r"),
		values = list(c(1, 1, 1, 1, 3), c("q", "q", "s", "s", "p"), c(2.5, 2.5, 4.5, 4.5, 1.5), c(10, 11, 10, 11, 30), c(0.1, 0.01, 0.1, 0.01, 0.3))))
compare <- function(got, want)
{
	if(!is.data.frame(got)) return("not a data frame")
	if(!identical(names(got), want$names)) return(paste("names", paste(names(got), collapse = " ")))
	if(nrow(got) != length(want$values[[1]])) return(paste(nrow(got), "rows"))
	for(j in seq(along = want$values)) {
		g <- got[[j]]
		w <- want$values[[j]]
		if(is.character(w)) {
			if(!is.factor(g)) return(paste(want$names[j], "is not a factor"))
			missing <- is.na(codes(g))
			g <- levels(g)[codes(g)]
			g[missing] <- NA
		}
		if(any(is.na(g) != is.na(w)) || any(g[!is.na(g)] != w[!is.na(w)]))
			return(paste("values of", want$names[j]))
	}
	"same"
}
result <- character(length(cases))
names(result) <- names(cases)
for(case in names(cases)) result[case] <- compare(eval(cases[[case]]), want[[case]])
result
# As printed, with the row names counting the rows; factor levels of x
# then y's new ones; sort = F keeps x's order, y's rows alone last.
merge(x, y, by = "k", all = T)
levels(merge(f1, f2, all = T)$name)
merge(f1, f2, all = T, sort = F)
merge(d1, d2, by = 1)
merge(d1[0, ], d2)
# A column of y under the name of a key of x takes y's suffix.
merge(x, data.frame(key = c(1, 3), k = c(8, 9)), by.x = "k", by.y = "key")
# Every pair when there is no key; a key missing on one side.
dim(merge(d1, far, by = character(0)))
e <- try(merge(x, y, by = "a"))
e <- try(merge(x, z, by.x = "k", by.y = "k"))
e <- try(merge(x, z, by.x = c("k", "a"), by.y = "key"))
e <- try(merge(x, y, by = 7))
