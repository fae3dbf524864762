# A data frame holds a timeDate column whole: printed by its format,
# recycled to the rows, kept by row selection and by $.
d <- data.frame(x = 1:3, when = timeDate(c("1/1/2000", "2/1/2000", "3/1/2000")))
d
dim(d)
class(d$when)
d[c(3, 1), ]
data.frame(k = 1:2, at = timeDate("7/4/1999"))
