# dist as users call it: missing values skipped and rescaled, the metric by
# abbreviation or position, the mistakes the command reports, one row.
x <- rbind(c(1, NA, 3), c(1, 2, 5), c(0, 0, 0))
dist(x)
attributes(dist(x))
unclass(dist(x, "manh"))
unclass(dist(x, "max"))
unclass(dist(x, metric = "b"))
r <- try(dist(x, "ma"))
r <- try(dist(x, foo = 1))
r <- try(dist(x, "max", 3))
unclass(dist(matrix(1:4, 1)))
