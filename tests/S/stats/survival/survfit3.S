# Curves of (start, stop] data against a numpy reference (golden_survfit3.py):
# two strata with tied stop times, entries at others' stop times, case
# weights, the Kaplan-Meier and the tie-corrected Fleming-Harrington forms.
cp.start <- c(0, 0, 2, 1, 0, 3, 5, 0, 2, 0, 0, 1, 4, 0, 2, 6)
cp.stop <- c(3, 5, 5, 4, 2, 8, 9, 6, 7, 4, 1, 4, 7, 9, 5, 10)
cp.status <- c(1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1)
cp.grp <- c(1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2)
cp.wt <- c(1, 2, 1.5, 1, 0.5, 1, 2, 1, 1, 1, 2.5, 1, 1, 0.5, 1, 1)
cp.km.time <- c(2, 3, 4, 5, 6, 8, 9, 1, 4, 5, 7, 9, 10)
cp.km.risk <- c(5, 5, 5, 4, 3, 2, 1, 3, 5, 4, 4, 2, 1)
cp.km.event <- c(1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 2, 1, 1)
cp.km.enter <- c(1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0)
cp.km.censor <- c(0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0)
cp.km.surv <- c(0.80000000000000004, 0.64000000000000012, 0.51200000000000012, 0.38400000000000012, 0.25600000000000006, 0.12800000000000003, 0.12800000000000003, 0.66666666666666663, 0.53333333333333333, 0.53333333333333333, 0.26666666666666666, 0.13333333333333333, 0)
cp.km.se <- c(0.22360679774997896, 0.31622776601683794, 0.3872983346207417, 0.48304589153964794, 0.63245553203367588, 0.94868329805051377, 0.94868329805051377, 0.40824829046386302, 0.46547466812563137, 0.46547466812563137, 0.68313005106397318, 0.98319208025017502, Inf)
cp.kmw.time <- c(2, 3, 4, 5, 6, 8, 9, 1, 4, 5, 7, 9, 10)
cp.kmw.risk <- c(5.5, 6.5, 6.5, 5.5, 4, 3, 2, 4, 4.5, 3.5, 3.5, 1.5, 1)
cp.kmw.event <- c(0.5, 1, 1, 1.5, 1, 1, 0, 2.5, 1, 0, 2, 0.5, 1)
cp.kmw.enter <- c(1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0)
cp.kmw.censor <- c(0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0)
cp.kmw.surv <- c(0.90909090909090906, 0.76923076923076916, 0.65088757396449692, 0.47337278106508868, 0.35502958579881649, 0.23668639053254431, 0.23668639053254431, 0.375, 0.29166666666666669, 0.29166666666666669, 0.125, 0.083333333333333329, 0)
cp.kmw.se <- c(0.13483997249264842, 0.21483446221182986, 0.27226067311654489, 0.37723691800736087, 0.47501686879628352, 0.62634470725607017, 0.62634470725607017, 0.6454972243679028, 0.69293486718358321, 0.69293486718358321, 0.92796072713833699, 1.0929064207170001, Inf)
cp.fh2w.time <- c(2, 3, 4, 5, 6, 8, 9, 1, 4, 5, 7, 9, 10)
cp.fh2w.risk <- c(5.5, 6.5, 6.5, 5.5, 4, 3, 2, 4, 4.5, 3.5, 3.5, 1.5, 1)
cp.fh2w.event <- c(0.5, 1, 1, 1.5, 1, 1, 0, 2.5, 1, 0, 2, 0.5, 1)
cp.fh2w.enter <- c(1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0)
cp.fh2w.censor <- c(0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0)
cp.fh2w.surv <- c(0.9131007162822623, 0.78289613272861791, 0.67125821249706996, 0.51102913674747164, 0.39798989187123496, 0.28517221881761662, 0.28517221881761662, 0.53526142851899028, 0.42860384615383695, 0.42860384615383695, 0.21590074129929154, 0.15469964111703399, 0.056910817523557138)
cp.fh2w.se <- c(0.095346258924559224, 0.19251736821112286, 0.25501953853570719, 0.40903262988139749, 0.50064061525312309, 0.64599356986559264, 0.64599356986559264, 1.0206207261596576, 1.0512652996074445, 1.0512652996074445, 1.2190615698606495, 1.2856040517117928, Inf)
close.to <- function(a, b, tol = 1e-12) length(a) == length(b) && all(ifelse(is.finite(b), abs(a - b) < tol, a == b))
cp <- data.frame(start = cp.start, stop = cp.stop, status = cp.status, grp = cp.grp, wt = cp.wt)
check <- function(fit, tag) {
	ref <- function(k, tag) get(paste("cp", tag, k, sep = "."))
	c(close.to(fit$time, ref("time", tag)), close.to(fit$n.risk, ref("risk", tag)),
		close.to(fit$n.event, ref("event", tag)), close.to(fit$n.enter, ref("enter", tag)),
		close.to(fit$n.censor, ref("censor", tag)), close.to(fit$surv, ref("surv", tag)),
		close.to(fit$std.err, ref("se", tag)))
}
f.km <- survfit(Surv(start, stop, status) ~ grp, data = cp)
check(f.km, "km")
check(survfit(Surv(start, stop, status) ~ grp, data = cp, weights = wt), "kmw")
check(survfit(Surv(start, stop, status) ~ grp, data = cp, weights = wt, type = "fh2"), "fh2w")
f.km$strata
f.km
# every row starting at 0: the right-censored curve
f.right <- survfit(Surv(stop, status) ~ grp, data = cp)
f.zero <- survfit(Surv(rep(0, 16), stop, status) ~ grp, data = cp)
c(close.to(f.zero$surv, f.right$surv), close.to(f.zero$std.err, f.right$std.err),
	close.to(f.zero$n.risk, f.right$n.risk))
# one stratum, no standard errors asked for
f.one <- survfit(Surv(start, stop, status) ~ 1, data = cp, se.fit = F)
c(is.null(f.one$strata), is.null(f.one$std.err))
length(f.one$time)
cp2 <- cp
cp2$stop[3] <- NA
length(survfit(Surv(start, stop, status) ~ grp, data = cp2)$time)
