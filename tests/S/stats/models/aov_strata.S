# A split-plot aov against numpy projections onto its strata, and the
# tables of a balanced two-way layout; written by golden/gen_aov_strata.py.
near <- function(a, b, tol = 1e-10) length(a) == length(b) && all(abs(a - b) <= tol * pmax(abs(b), 1e-300))
d <- data.frame(block = factor(c(1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 4.0, 4.0, 4.0, 4.0, 4.0, 4.0)), A = factor(c(1.0, 1.0, 2.0, 2.0, 3.0, 3.0, 1.0, 1.0, 2.0, 2.0, 3.0, 3.0, 1.0, 1.0, 2.0, 2.0, 3.0, 3.0, 1.0, 1.0, 2.0, 2.0, 3.0, 3.0)), B = factor(c(1.0, 2.0, 1.0, 2.0, 1.0, 2.0, 1.0, 2.0, 1.0, 2.0, 1.0, 2.0, 1.0, 2.0, 1.0, 2.0, 1.0, 2.0, 1.0, 2.0, 1.0, 2.0, 1.0, 2.0)), y = c(10.044, 11.396, 12.507, 10.887, 11.723, 12.419, 10.058, 11.147, 11.497, 11.513, 9.606, 11.2, 11.365, 11.138, 13.135, 13.601, 9.577, 9.827, 14.132, 13.941, 13.983, 15.098, 12.316, 13.02))
fit <- aov(y ~ A * B + Error(block / A), data = d)
s <- summary(fit)
names(s)
t <- s[[1]]
c(stratum = 1, rows = all(attr(t, "row.names") == c("Residuals")), df = all(t$Df == c(3.0)), ss = near(t[["Sum of Sq"]], c(29.516890166666684)))
t <- s[[2]]
c(stratum = 2, rows = all(attr(t, "row.names") == c("A", "Residuals")), df = all(t$Df == c(2.0, 6.0)), ss = near(t[["Sum of Sq"]], c(10.43992408333333, 10.18771558333334)))
t <- s[[3]]
c(stratum = 3, rows = all(attr(t, "row.names") == c("B", "A:B", "Residuals")), df = all(t$Df == c(1.0, 2.0, 9.0)), ss = near(t[["Sum of Sq"]], c(1.145813999999999, 0.681260249999998, 3.5580457499999962)))
s
mt <- model.tables(aov(y ~ A * B, data = d))
me <- model.tables(aov(y ~ A * B, data = d), type = "means")
c(tables = T, A = near(mt$tables$A, c(-0.22779166666666661, 0.8972083333333334, -0.6694166666666685)), AB = near(as.vector(mt$tables[["A:B"]]), c(-0.03437500000000249, 0.22137499999999832, -0.1869999999999994, 0.034374999999998934, -0.22137500000000188, 0.1869999999999994)),
	means = near(as.vector(me$tables[["A:B"]]), c(11.39975, 12.7805, 10.8055, 11.9055, 12.77475, 11.616499999999998)), grand = near(me$grand.mean, 11.880416666666667))
me
r <- try(model.tables(aov(y ~ A * B, data = d[-1, ])))
r <- try(aov(y ~ A + Error(block) + Error(A), data = d))
# blocks as one error stratum: the within-block table is the one of
# blocks as a treatment, printed with the call
e <- data.frame(block = factor(rep(1:3, c(4, 4, 4))), t = factor(rep(1:4, 3)),
	y = c(5, 7, 6, 9, 4, 6, 6, 8, 6, 9, 7, 10))
fit <- aov(y ~ t + Error(block), data = e)
fit
w <- summary(fit)$Within
b <- summary(aov(y ~ block + t, data = e))
near(w[["Sum of Sq"]], b[["Sum of Sq"]][2:3])
