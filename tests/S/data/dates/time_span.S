# Time differences from text and from numbers, and back through span formats.
s <- timeSpan(c("1d 1:02:03.004", "3", "2d 10", NA, "NA", "1 -2", "x"))
s
length(s)
s@.Data
timeSpan(c("90", "1500"), in.format = "%M", format = "%d %H:%02M")
timeSpan(julian = c(400, -400), format = "%y years %D days, %W weeks %E days")
# Every part has the sign of the span, so a negative part wider than its
# width (-59 in %02M) makes the element NA.
timeSpan(julian = c(1.5, -0.25, NA), ms = 4, format = "%d %H:%02M:%02S.%03N")
timeSpan(julian = c(1.5, -0.25, NA), ms = 4)
as.character(timeSpan(julian = 123, format = "%2d")[1])
timeSpan(julian = 1, format = "%d %H %M %S %N %s")[1]
timeSpan(character(0))
r <- try(timeSpan("1", format = "%q"))
r <- try(print(timeSpan("1", format = "%q")))
r <- try(timeSpan(1))
# Spans as they print read back, each part by its unit; read so, they
# compare and summarise as spans: the mean of 3d 6h and 20d is 11d 15h.
s2 <- timeSpan(c("3d 6h", "20d 0h 0m 0s 0MS", "30m", "-2d -3h", "3d 6h x", ""))
s2
y <- timeSpan(julian = c(1.5, -0.25, 400), ms = 4)
identical(format(timeSpan(format(y))), format(y))
c(s2[1] <= s2[1:2], s2[2] < s2[1])
c(format(mean(s2[1:2])), format(median(s2[1:3])), format(range(s2[1:4])), format(sort(s2[1:3])))
