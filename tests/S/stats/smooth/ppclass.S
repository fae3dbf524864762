# ppclass: three classes (a disc and the two halves around it) on 300
# points; priors and costs move the assignments the way they weigh; the
# mistakes users make.
set.seed(7)
n <- 300
x <- matrix(runif(2 * n, -1, 1), n, 2)
cl <- ifelse(x[, 1]^2 + x[, 2]^2 < 0.4, 1, ifelse(x[, 1] > 0, 2, 3))
f <- ppclass(x, cl, 3, 2)
names(f)
mean(f$class == cl) > 0.8
all(f$risk >= 0 & f$risk <= 1)
all(predict(f, x) == f$class)
predict(f, matrix(c(0, 0, 0.9, 0, -0.9, 0), 3, 2, byrow = T))
# priors summing to 4 are scaled; a larger prior of class 1 gives it more points
g <- ppclass(x, cl, 3, 2, priors = c(2, 1, 1))
g$priors
sum(g$class == 1) > sum(f$class == 1)
# assigning class 2 to an observation of class 1 costs ten times more
costs <- matrix(1, 3, 3) - diag(3)
costs[1, 2] <- 10
h <- ppclass(x, cl, 3, 2, costs = costs)
sum(h$class == 2) < sum(f$class == 2)
# a factor's levels name the classes
fc <- ppclass(x, factor(c("in", "right", "left")[cl]), 3, 2)
levels(fc$class)
mean(as.character(fc$class) == c("in", "right", "left")[cl]) > 0.8
r <- try(ppclass(x, cl, 3, 2, priors = c(-1, 1, 1)))
r <- try(ppclass(x, cl, 3, 2, costs = diag(3)))
r <- try(ppclass(x, cl, 3, 2, priors = c(1, 1)))
r <- try(ppclass(x, c(0, cl[-1]), 3, 2))
r <- try(ppclass(x, cl[-1], 3, 2))
r <- try(ppclass(x, rep(1, n), 3, 2))
r <- try(ppclass(x, cl, 2, 3))
