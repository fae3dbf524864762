# The curve of one subject who moves along a path of covariate rows, from a
# (start, stop] fit with strata and an offset, against a numpy brute force
# at statsmodels PHReg's coefficients (golden_agsurv1.py): Breslow and Efron
# hazards, the variance with the coefficients' share, the path's clock; a
# one-row path from 0 is the curve of survfit for that row.
ag.start <- c(2.5, 3.5, 2.5, 4.5, 1.5, 2.5, 4.5, 1.5, 0.5, 2.5, 2.5, 2.5, 4.5, 3.5, 3.5, 5.5, 2.5, 2.5, 1.5, 2.5, 4.5, 2.5, 3.5, 5.5, 0.5, 1.5, 3.5, 2.5, 2.5, 4.5, 0.5, 2.5, 2.5, 3.5, 5.5, 0.5, 1.5, 3.5, 2.5, 2.5, 1.5, 3.5, 1.5, 2.5, 4.5, 1.5, 1.5, 2.5, 0.5, 2.5, 3.5, 1.5, 3.5, 0.5)
ag.stop <- c(3, 5, 4.5, 7, 13, 4.5, 8, 3, 2.5, 3, 9, 4.5, 7, 8, 5.5, 6, 12, 3, 6, 4.5, 15, 7, 5.5, 28, 6, 3.5, 26, 7, 4.5, 9, 9, 3, 7, 5.5, 6, 27, 2, 21, 3, 15, 3.5, 10, 5, 4.5, 6, 3, 3, 4, 2.5, 3, 8, 3.5, 5, 2)
ag.event <- c(1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1)
ag.x1 <- c(-0.928469376289112, -1.75698287556575, -0.502943865935635, -0.502943865935635, 0.8681331617103, 0.679243737752129, 0.679243737752129, -0.791791732873934, 2.32535412716625, 2.32535412716625, 1.01340522867183, -0.512532351913239, -0.512532351913239, 0.146181467712533, 0.202277167177038, 0.202277167177038, -0.19958623531583, 1.55619096380803, 1.76253431655734, 0.0990038059886412, 0.0990038059886412, 0.564171236901256, 0.490227998792124, 0.490227998792124, -0.18273060322551, -1.02831612354698, -1.02831612354698, -1.1504534350336, 0.379101998136136, 0.379101998136136, 0.223797339181779, 0.0899508528437539, 0.17777090362923, 0.303520885460607, 0.303520885460607, -0.308102433021567, -1.63635613126049, -1.85056737591194, 1.04788396292439, 0.0456789385375878, -1.28563109282699, -1.28563109282699, -0.766049251903861, 0.407341696008175, 0.407341696008175, 1.42497411555025, 1.10028853927157, 0.377025566119312, 0.338118518593216, 0.338118518593216, -1.07460185128466, 0.189356120775742, 0.189356120775742, -0.566755710632183)
ag.x2 <- c(0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0)
ag.strata <- c(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2)
ag.offset <- c(-0.33, 0.35, 0.04, 0.04, 0.07, -0.09, -0.09, -0.35, -0.21, -0.21, -0.07, -0.29, -0.29, 0.01, 0.14, 0.14, -0.18, -0.11, 0.18, -0.29, -0.29, 0.12, -0.32, -0.32, 0.21, -0.02, -0.02, -0.13, -0.04, -0.04, 0.36, -0.27, -0.25, 0.18, 0.18, 0.18, -0.05, 0.15, -0.01, 0.13, -0, -0, 0.04, 0.04, 0.04, -0.1, -0, 0.1, 0.03, 0.03, -0.25, 0.06, 0.06, 0.46)
ap.breslow.time <- c(3, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15)
ap.breslow.nrisk <- c(16, 16, 15, 12, 8, 13, 12, 10, 8, 7, 6)
ap.breslow.nevent <- c(4, 1, 3, 4, 1, 1, 2, 2, 1, 1, 2)
ap.breslow.surv <- c(0.777088351455792, 0.714995006236996, 0.556410931025552, 0.35335504323292, 0.299749387187019, 0.28163094678183, 0.247876086150466, 0.213753326675261, 0.192538311118556, 0.171482134242082, 0.133407374947158)
ap.breslow.var <- c(0.0164292994539596, 0.0232163258456594, 0.048408654680089, 0.1203901553806, 0.159155682012707, 0.16119496714783, 0.161610307776021, 0.163749954495967, 0.171658205801246, 0.181774766350747, 0.20804253455999)
ap.efron.time <- c(3, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15)
ap.efron.nrisk <- c(16, 16, 15, 12, 8, 13, 12, 10, 8, 7, 6)
ap.efron.nevent <- c(4, 1, 3, 4, 1, 1, 2, 2, 1, 1, 2)
ap.efron.surv <- c(0.758715276706635, 0.694378524032415, 0.519940953639442, 0.302251676886214, 0.254765139836172, 0.239912394130791, 0.211404494750734, 0.181704835316957, 0.164310607681686, 0.146977742557166, 0.111609721331848)
ap.efron.var <- c(0.019751784087122, 0.027574120747169, 0.0610517392111856, 0.163266802300733, 0.206210111473962, 0.20765267049683, 0.206509808734563, 0.207788906527754, 0.214180227420883, 0.22247842455143, 0.25317845757783)
near <- function(a, b, tol) max(abs(a - b)) < tol
# the fit rows by stratum and stop time, events first; the path's risk
# relative to the fit's centred linear predictor
path.curve <- function(f, s0, s1, Z, g) {
	r <- .coxph.rows(f)
	ord <- r$ord
	n <- r$n
	p <- ncol(Z)
	h <- nrow(Z)
	rho <- exp(as.vector((Z - matrix(f$means, h, p, byrow = T)) %*% f$coef))
	z <- .C("S_agsurv1", as.integer(n), as.integer(p), as.double(c(r$start[ord], r$stop[ord], r$status[ord])),
		as.double(exp(f$linear.predictors)[ord]), r$ends, surv = double(n * h), varh = double(n * h),
		np = as.integer(f$method == "efron"), as.double(r$x[ord, , drop = F] + matrix(f$means, n, p, byrow = T)),
		double(3 * p), as.double(f$var), pts = double(3 * n * h), as.integer(h), as.double(c(s0, s1)),
		as.double(Z), as.double(rho), as.integer(g))
	k <- seq(length = z$np)
	list(time = z$pts[k], n.risk = z$pts[n * h + k], n.event = z$pts[2 * n * h + k], surv = z$surv[k],
		var = z$varh[k])
}
Z <- rbind(c(0.3, 0), c(0.3, 1), c(-0.5, 0))
for(ties in c("breslow", "efron")) {
	ref <- function(what) get(paste("ap.", ties, ".", what, sep = ""))
	f <- coxph(Surv(ag.start, ag.stop, ag.event) ~ ag.x1 + ag.x2 + strata(ag.strata) + offset(ag.offset),
		method = ties)
	pc <- path.curve(f, c(0, 4, 3), c(4, 9, 12), Z, c(1, 1, 2))
	print(c(all(pc$time == ref("time")), all(pc$n.risk == ref("nrisk")), all(pc$n.event == ref("nevent")),
		near(pc$surv, ref("surv"), 1e-8), near(pc$var, ref("var"), 1e-8)))
}
# one row from 0 past the last time, no strata: survfit's Breslow curve
fb <- coxph(Surv(ag.start, ag.stop, ag.event) ~ ag.x1 + ag.x2, method = "breslow")
pc <- path.curve(fb, 0, 100, matrix(c(0.3, 1), 1), 1)
sb <- survfit(fb, newdata = list(ag.x1 = 0.3, ag.x2 = 1))
c(all(pc$time == sb$time), near(pc$surv, sb$surv, 1e-12), near(sqrt(pc$var), sb$std.err, 1e-12))
# a path row with no death time inside it gives no point; an empty path none
c(length(path.curve(fb, 100, 200, matrix(c(0.3, 1), 1), 1)$time), length(path.curve(fb, 0, 0, matrix(c(0, 0), 1), 2)$time))
