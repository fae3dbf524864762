# The curves of grouped fits come in the order of the groups' values (a
# factor's in the order of its levels), not of their labels' spelling.
d <- data.frame(t = c(5, 3, 8, 2, 9, 4, 7, 6, 1, 10, 11, 12), s = c(1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1),
	g = rep(c(2, 10, 1), 4), h = rep(c(1, 2), 6))
f <- survfit(Surv(t, s) ~ factor(g), data = d)
names(f$strata)
# Each curve is its group's: the times of g = 10 are 3, 6, 9 and 11.
f$time[sum(f$strata[1:2]) + 1:4]
names(survfit(Surv(t, s) ~ g + h, data = d)$strata)
names(survfit(Surv(t, s) ~ strata(factor(g)), data = d)$strata)
names(kaplanMeier(censor(t, s) ~ factor(g), data = d)$strata)
survdiff(Surv(t, s) ~ g + h, data = d)$groups
