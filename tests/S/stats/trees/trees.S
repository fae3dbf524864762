# Regression and classification trees on data whose best splits are plain:
# x1 splits the halves, f splits each half exactly; x2, a permutation of
# x1, splits neither.  Expected values are the group means and sums of
# squares of those groups, and the class counts' deviances.
x1 <- 1:20
x2 <- (7 * x1) %% 20
f <- factor(rep(c("u", "v"), 10))
y <- 10 * (x1 > 10) + 4 * (f == "u")
d <- data.frame(x1 = x1, x2 = x2, f = f, y = y)
fit <- tree(y ~ x1 + x2 + f, data = d)
fit
summary(fit)
deviance(fit)
fit$where
all(residuals(fit) == 0)
new <- data.frame(x1 = c(3, NA, 10.5, 15), x2 = c(1, 1, 1, 1), f = factor(c("u", "v", "v", "w")))
predict(fit, new)
predict(fit, new, type = "where")
# A factor response: 12 "lo" then 8 "hi"; the root deviance is
# -2 (8 log 0.4 + 12 log 0.6) = 26.9205.  x3 = 21 - x1 splits the same
# observations with the same class counts: the lower index wins the tie.
g <- factor(ifelse(x1 > 12, "hi", "lo"))
x3 <- 21 - x1
cf <- tree(g ~ x3 + x1)
cf
summary(cf)
predict(cf, data.frame(x1 = c(12, 13, NA), x3 = c(9, 8, NA)), type = "class")
# User mistakes.
r <- try(tree(factor(rep("a", 20)) ~ x1))
r <- try(tree(y ~ x1, data = d[0, ]))
r <- try(tree(y ~ big, data = data.frame(y = 1:40, big = factor(paste("L", 1:40)))))
r <- try(tree(y ~ x1, control = tree.control(20, mincut = 8, minsize = 10)))
r <- try(tree(c(1:19, NA) ~ x1))
# Pruning: g is 40 for nodes 2 and 3 (the first visited goes first), then
# 500 for the root.
prune.tree(fit)
prune.tree(fit, best = 2)
prune.tree(fit, k = 100)$where
prune.tree(fit, newdata = d[1:4, ])$dev
snip.tree(fit, 3)
# Cross-validation by halves: each half's tree splits on f alone (leaves
# 14, 10 or 4, 0; root 12 or 2) and is judged on the other half: 1000 for
# the two leaves, 1040 for the root, per half.
cv.tree(fit, rand = rep(1:2, c(10, 10)))$dev
# Pruning by misclassification: g is wrong at observations 3 and 15, one
# in each half, so nodes 2 and 3 each gain nothing over their leaves and go
# in one pass (k = 0 twice), then the root (8 errors against 2: k = 6).
g2 <- g
g2[c(3, 15)] <- c("hi", "lo")
mf <- tree(g2 ~ x1 + f, minsize = 4, mincut = 2)
mf
prune.tree(mf, method = "misclass")
prune.tree(mf, method = "misclass", best = 2)$frame$var
prune.tree(mf, method = "misclass", loss = matrix(c(0, 5, 1, 0), 2))$dev
r <- try(prune.tree(fit, method = "misclass"))
# Shrinking: k = 1 keeps every fit; k near 0 gives every node the root's
# mean 7; in between, sigma = 580/19 against the splits' gains of 500 and
# 40.
all(shrink.tree(fit, 1)$frame$yval == fit$frame$yval)
shrink.tree(fit, 1e-9)$frame$yval
round(shrink.tree(fit, 0.9)$frame$yval, 6)
s <- shrink.tree(fit, c(0.5, 0.9, 1))
s
round(shrink.tree(mf, 0.5)$frame$yprob, 6)
r <- try(shrink.tree(fit, 0))
# Split labels by level name, by letter, and per row.
labels.tree(fit)
labels.tree(fit, pretty = NULL)
labels.tree(fit, collapse = F)[1:3, ]
# The drawing: a title that would end its string early is quoted.
ps <- "trees-drawing.ps"
pos <- post.tree(fit, file = ps, title = "a) show (x \\")
pos$x
round(pos$y, 4)
txt <- readLines(ps)
txt[1]
txt[grep("centershow$", txt)][2]
txt[length(txt)]
unlink(ps)
r <- try(post.tree(fit, file = "/nonexistent/dir/fit.ps"))
# Index lists kept where a logical vector is true, renumbered across the list.
l <- list(c(a = 1, b = 3), 2:4, 4)
.Call("S_assign_sub", NULL, list(l, c(T, F, T, T)))
length(.Call("S_assign_sub", NULL, list(l, c(F, F, F, F))))
unlist(.Call("S_assign_sub", NULL, list(l, rep(T, 4))))
r <- try(.Call("S_assign_sub", NULL, list(l, 1:4)))
r <- try(.Call("S_assign_sub", NULL, list(list(1, "a"), T)))
r <- try(.Call("S_assign_sub", NULL, list(list(1, 5), c(T, T))))
