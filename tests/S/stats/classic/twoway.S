# twoway and medpolish as users call them: an additive table (closed form:
# grand + row + col reproduces it with zero residuals), means, one missing
# cell, names, a cap of no sweeps, and the mistakes.
z <- outer(c(1, 2, 3), c(10, 20)) * 0 + outer(c(1, 2, 3), c(1, 1)) + outer(c(1, 1, 1), c(10, 20))
f <- twoway(z)
f
f$grand + outer(f$row, f$col, "+") - z
f0 <- twoway(z, trim = 0)
c(f0$grand, f0$row, f0$col)
max(abs(f0$residual))
# Additive with a row of noise-free offsets and one missing cell: the cell
# stays missing, the rest fits exactly.
a <- outer(c(0, 3, -1, 7), c(0, 2, 5), "+") + 100
a[2, 3] <- NA
f <- twoway(a)
f$residual
f$grand + outer(f$row, f$col, "+")
# Names carry over; no sweeps leaves the effects zero.
b <- matrix(c(4, 1, 6, 3, 9, 2), 2, dimnames = list(c("r1", "r2"), c("A", "B", "C")))
twoway(b, trim = 0.25)
twoway(b, iter = 0)$row
m <- medpolish(b)
m$overall + outer(m$row, m$col, "+") + m$residuals - b
r <- try(twoway(b, trim = 0.7))
r <- try(twoway(1:3))
r <- try(twoway(matrix(as.double(NA), 2, 2)))
r <- try(medpolish(a))
