# The smoothers as users call them: integer vectors, a straight line (which
# every running-lines span reproduces), ties, the compound running-median
# smoother and twicing, and the mistakes users make.
x <- c(4, 1, 3, 2, 5, 7, 6, 9, 8, 10)
supsmu(x, 2 * x + 1)
supsmu(c(1, 2, 2, 3, 4, 5, 6, 7), c(3, 5, 5, 7, 9, 11, 13, 15), span = 0.5)$y
supsmu(1:20, 3 * (1:20), bass = 5)$y
supsmu(seq(0, 1, length = 11), rep(2, 11), periodic = T)$y
smooth(c(1, 1, 5, 5, 1, 1, 2, 3, 9))
smooth(c(1, 1, 5, 5, 1, 1, 2, 3, 9), twiceit = T)
smooth(1:7)
r <- try(supsmu(numeric(0), numeric(0)))
r <- try(supsmu(c(1, NA, 3, 4, 5), 1:5))
r <- try(supsmu(1:6, c(1, 2, NA, 4, 5, 6)))
r <- try(supsmu(1:3, 1:4))
r <- try(supsmu(1:10, 1:10, wt = 1:9))
r <- try(supsmu(c(1, 1, 2, 2, 3, 3, 4, 4), 1:8))
r <- try(supsmu(1:10, 1:10, span = 0.99))
r <- try(supsmu(1:10, 1:10, span = "fixed"))
r <- try(supsmu(1:10, 1:10, periodic = T))
r <- try(smooth(1:4))
r <- try(smooth(c(1, 2, NA, 4, 5)))
r <- try(ucv(numeric(0)))
r <- try(ucv(c(2, NA, 3)))
r <- try(ucv(5))
r <- try(bcv(rep(3, 6)))
r <- try(width.SJ(rep(3, 6)))
r <- try(width.SJ(c(1, 5, 2, 8, 3), method = "cubic"))
r <- try(ucv(c(1, 5, 2, 8, 3), nb = 0))
r <- try(ucv(c(1, 5, 2, 8, 3), lower = 2, upper = 1))
