# Survival objects: right-censored and counting-process forms, status coded
# 0/1, 1/2 or logical, subscripting, and the inputs Surv refuses.
s <- Surv(c(5, 3, 8), c(1, 0, 1))
s
is.Surv(s)
is.Surv(c(5, 3, 8))
unclass(s[2:3])
length(s)
Surv(c(5, 3), c(2, 1))
Surv(c(5, 3), c(T, F))
Surv(c(0, 2), c(2, 6), c(1, 0))
Surv(c(5, NA), c(1, 1))
r <- try(Surv(c(5, 3), c(1, 3)))
r <- try(Surv(c(-1, 3), c(1, 0)))
r <- try(Surv(c(2, 5), c(2, 4), c(1, 1)))
r <- try(Surv(c("a", "b"), c(1, 0)))
r <- try(Surv(c(5, 3), c(1, 0, 1)))
