# Kaplan-Meier curves of the Gehan 6-MP remission data: the survival and
# Greenwood standard errors against statsmodels SurvfuncRight (golden.py),
# print with medians, summary at chosen times, and the user mistakes.
km.g1.time <- c(6, 7, 10, 13, 16, 22, 23)
km.g1.surv <- c(0.857142857142857, 0.80672268907563, 0.752941176470588, 0.690196078431373, 0.627450980392157, 0.53781512605042, 0.448179271708684)
km.g1.se <- c(0.0763603548321213, 0.0869352851800572, 0.0963496529943205, 0.10681470777501, 0.114053865256753, 0.128233751693034, 0.13459145675576)
km.g0.time <- c(1, 2, 3, 4, 5, 8, 11, 12, 15, 17, 22, 23)
km.g0.surv <- c(0.904761904761905, 0.80952380952381, 0.761904761904762, 0.666666666666667, 0.571428571428571, 0.380952380952381, 0.285714285714286, 0.19047619047619, 0.142857142857143, 0.0952380952380953, 0.0476190476190476, 0)
km.g0.se <- c(0.0640564484890047, 0.0856890867468988, 0.0929428640903365, 0.102868899974728, 0.107989849431208, 0.105971169574131, 0.0985807941917649, 0.0856890867468988, 0.0763603548321213, 0.0640564484890047, 0.0464714320451683, NA)
time <- c(6,6,6,6,7,9,10,10,11,13,16,17,19,20,22,23,25,32,32,34,35,1,1,2,2,3,4,4,5,5,8,8,8,8,11,11,12,12,15,17,22,23)
status <- c(1,1,1,0,1,0,1,0,0,1,1,0,0,0,1,1,0,0,0,0,0,rep(1, 21))
treat <- rep(c(1, 0), c(21, 21))
fit <- survfit(Surv(time, status) ~ treat)
fit$strata
r0 <- 1:fit$strata[1]
r1 <- fit$strata[1] + 1:fit$strata[2]
ev0 <- r0[fit$n.event[r0] > 0]
ev1 <- r1[fit$n.event[r1] > 0]
all(fit$time[ev0] == km.g0.time) && all(fit$time[ev1] == km.g1.time)
max(abs(fit$surv[ev0] - km.g0.surv), abs(fit$surv[ev1] - km.g1.surv)) < 1e-12
# at survival 0 the standard error is not defined in either
se0 <- fit$surv[ev0] * fit$std.err[ev0]
c(is.na(se0[12]), is.na(km.g0.se[12]))
max(abs(se0[-12] - km.g0.se[-12]), abs(fit$surv[ev1] * fit$std.err[ev1] - km.g1.se)) < 1e-12
fit$n.risk[r1]
fit
summary(fit, times = c(5, 10, 20))
one <- survfit(Surv(time, status) ~ 1)
one$n
one$surv[length(one$surv)]
# a missing time: dropped by the default na.action, refused by na.fail
survfit(Surv(c(NA, time[-1]), status) ~ 1)$n
r <- try(survfit(Surv(c(NA, time[-1]), status) ~ 1, na.action = na.fail))
r <- try(survfit(Surv(time, status) ~ treat, conf.int = 2))
r <- try(survfit(Surv(time, status + 3) ~ 1))
r <- try(survfit(Surv(-time, status) ~ 1))
r <- try(survfit(time ~ treat))
