# Parametric survival fits against a direct maximisation in scipy
# (golden_survreg.py): the Weibull, exponential, log-normal and
# log-logistic models (and the extreme value, logistic and Gaussian on
# the times themselves) on right-censored, left-censored and mixed (exact,
# right, left, interval) rows, coefficients and log scale to 1e-6 and the
# log-likelihood on the scale of the times to 1e-9, standard errors (from
# a numerical Hessian) to 1e-6 relative; the exponential with
# an intercept only against its closed form; case weights and a scale per
# stratum; the Stanford heart
# transplant data.
sr.x1 <- c(0.114, -0.17699999999999999, 0.19, 1.341, -0.045999999999999999, -0.315, -1.7829999999999999, -0.38500000000000001, 0.27800000000000002, 0.23200000000000001, -2.2370000000000001, -0.13900000000000001, 1.087, 0.43099999999999999, -0.193, -0.32600000000000001, 3.0430000000000001, -0.218, 0.53300000000000003, 0.17399999999999999, 1.8779999999999999, 2.423, 0.625, -0.24099999999999999, 0.01, -1.3420000000000001, -0.629, -0.66200000000000003, -1.6519999999999999, -1.0589999999999999, 0.45900000000000002, 1.2450000000000001, 0.57399999999999995, -0.54400000000000004, -0.075999999999999998, 0.076999999999999999, -1.169, -0.10199999999999999, -0.70999999999999996, -0.39800000000000002)
sr.x2 <- c(1, 0, 1, 1, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 1, 0, 1)
sr.rt <- c(5.444, 9.9209999999999994, 0.79500000000000004, 6.1989999999999998, 2.972, 6.0730000000000004, 3.8339999999999996, 4.4719999999999995, 10.234999999999999, 2.5489999999999999, 4.4559999999999995, 1.6519999999999999, 2.1559999999999997, 2.3609999999999998, 6.9820000000000002, 8.0899999999999999, 6.0949999999999998, 1.917, 12.087, 3.7239999999999998, 5.056, 8.9339999999999993, 4.9329999999999998, 7.0659999999999998, 5.835, 1.167, 3.6489999999999996, 7.4039999999999999, 4.8449999999999998, 3.9869999999999997, 6.0869999999999997, 10.254, 0.075999999999999998, 0.22900000000000001, 4.4989999999999997, 2.3659999999999997, 0.94999999999999996, 0.63900000000000001, 6.2400000000000002, 4.0439999999999996)
sr.rs <- c(0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1)
sr.lt <- c(13.504999999999999, 9.9209999999999994, 2, 6.1989999999999998, 2.972, 6.9559999999999995, 3.8339999999999996, 4.4719999999999995, 10.234999999999999, 2.5489999999999999, 4.4559999999999995, 2, 2.1559999999999997, 2.3609999999999998, 6.9820000000000002, 8.0899999999999999, 29.760000000000002, 2, 12.087, 3.7239999999999998, 5.056, 8.9339999999999993, 4.9329999999999998, 7.0659999999999998, 5.835, 2, 3.6489999999999996, 7.4039999999999999, 4.8449999999999998, 3.9869999999999997, 6.9719999999999995, 10.254, 2, 2, 8.3550000000000004, 2.3659999999999997, 2, 2, 6.2400000000000002, 4.0439999999999996)
sr.ls <- c(1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1)
sr.t1 <- c(10.804, 6.9450000000000003, 0.79500000000000004, 4.9589999999999996, 2.0800000000000001, 5.5650000000000004, 4.984, 3.5779999999999998, 7.1639999999999997, 2.0390000000000001, 4.4559999999999995, 2.1480000000000001, 2.8029999999999999, 2.3609999999999998, 4.8869999999999996, 5.6630000000000003, 23.808, 1.3420000000000001, 12.087, 4.8410000000000002, 5.056, 8.9339999999999993, 6.4130000000000003, 4.9459999999999997, 5.835, 0.81699999999999995, 2.919, 9.625, 3.8759999999999999, 2.7909999999999999, 9.0640000000000001, 10.254, 0.075999999999999998, 0.22900000000000001, 10.862, 1.893, 0.76000000000000001, 0.83099999999999996, 4.3680000000000003, 5.2569999999999997)
sr.t2 <- c(13.504999999999999, 13.888999999999999, 0.79500000000000004, 6.1989999999999998, 4.1609999999999996, 6.9559999999999995, 4.984, 4.4719999999999995, 14.329000000000001, 2.5489999999999999, 4.4559999999999995, 2.1480000000000001, 2.8029999999999999, 2.3609999999999998, 9.7750000000000004, 11.326000000000001, 29.760000000000002, 2.6840000000000002, 12.087, 4.8410000000000002, 5.056, 8.9339999999999993, 6.4130000000000003, 9.8919999999999995, 5.835, 1.6339999999999999, 3.6489999999999996, 9.625, 4.8449999999999998, 5.5819999999999999, 9.0640000000000001, 10.254, 0.075999999999999998, 0.22900000000000001, 10.862, 2.3659999999999997, 0.94999999999999996, 0.83099999999999996, 8.7360000000000007, 5.2569999999999997)
sr.ist <- c(0, 3, 1, 0, 3, 0, 2, 0, 3, 0, 1, 2, 2, 1, 3, 3, 0, 3, 1, 2, 1, 1, 2, 3, 1, 3, 0, 2, 0, 3, 2, 1, 1, 1, 2, 0, 0, 2, 3, 2)
sr.weibull.right.coef <- c(1.8917600831936749, 0.17797041007877581, -0.40257454372874246, -0.45289644175315358)
sr.weibull.right.loglik <- c(-88.451163215512508)
sr.weibull.right.se <- c(0.1508939384675542, 0.10447761200259295, 0.21760744727316556, 0.14370740913452038)
sr.weibull.left.coef <- c(1.8921228965505248, 0.31789420613483976, -0.21876314221022033, -0.46831075680964945)
sr.weibull.left.loglik <- c(-96.398066054353592)
sr.weibull.left.se <- c(0.14527091976394887, 0.079315026974639921, 0.2012840274196715, 0.14083483372367114)
sr.weibull.interval.coef <- c(1.8259866629166603, 0.32279185502968399, -0.090559713656290203, -0.10468669629670926)
sr.weibull.interval.loglik <- c(-56.553229623926576)
sr.weibull.interval.se <- c(0.2274200825802444, 0.14190801575536086, 0.34191910235077266, 0.18367855148231022)
sr.exponential.right.coef <- c(1.848851979419956, 0.21403009002555212, -0.38381451137246436)
sr.exponential.right.loglik <- c(-92.561288904032125)
sr.exponential.right.se <- c(0.23580566821455823, 0.16201163741027924, 0.34081583817528227)
sr.exponential.left.coef <- c(1.8256486192719876, 0.30709017114272358, -0.3236857131770472)
sr.exponential.left.loglik <- c(-100.85874496240416)
sr.exponential.left.se <- c(0.22954068852657603, 0.13208133015300133, 0.31735147915085909)
sr.exponential.interval.coef <- c(1.8127614233939573, 0.32542789944302652, -0.083068890304717077)
sr.exponential.interval.loglik <- c(-56.708439822942175)
sr.exponential.interval.se <- c(0.24995073108076393, 0.15851447192279702, 0.3783060032670349)
sr.lognormal.right.coef <- c(1.5755200805698639, 0.18911678385469133, -0.48728905141113504, 0.065562801732201387)
sr.lognormal.right.loglik <- c(-96.78974016175718)
sr.lognormal.right.se <- c(0.24827062275422324, 0.17237995288637253, 0.34758875577041254, 0.12146782682019878)
sr.lognormal.left.coef <- c(1.696482796190744, 0.25694073877169893, -0.45393840255130863, -0.35787549919010736)
sr.lognormal.left.loglik <- c(-98.090834163949154)
sr.lognormal.left.se <- c(0.16229971705356816, 0.10930830787538771, 0.22751789020086705, 0.13128779875800353)
sr.lognormal.interval.coef <- c(1.4494832237953268, 0.27464895894708558, -0.34156717717795149, 0.32270323369874998)
sr.lognormal.interval.loglik <- c(-60.405925147812468)
sr.lognormal.interval.se <- c(0.34109925346920522, 0.23546218647649933, 0.49398601510713769, 0.15709170199044342)
sr.loglogistic.right.coef <- c(1.7527277046201892, 0.18261979153708494, -0.62886105530239145, -0.67763821605257324)
sr.loglogistic.right.loglik <- c(-92.565785351442884)
sr.loglogistic.right.se <- c(0.18569441102425277, 0.13033454085997298, 0.27472223443100147, 0.14518075956721185)
sr.loglogistic.left.coef <- c(1.7653591108075113, 0.20209449282810002, -0.54871724781306341, -0.89571507835633779)
sr.loglogistic.left.loglik <- c(-98.313434812095267)
sr.loglogistic.left.se <- c(0.15269166943729576, 0.11662931008956361, 0.22864969136085114, 0.1480004027180282)
sr.loglogistic.interval.coef <- c(1.6429060481120243, 0.24667957207383676, -0.51720812505884839, -0.34908912869733061)
sr.loglogistic.interval.loglik <- c(-58.996255413569934)
sr.loglogistic.interval.se <- c(0.27529011047509155, 0.20401142652836499, 0.43199726590975968, 0.18675617091067645)
sr.extreme.right.coef <- c(7.7267125178270142, 1.0252494230311953, -2.6488991100574717, 0.93450975374826373)
sr.extreme.right.loglik <- c(-91.408118638846716)
sr.extreme.right.se <- c(0.62468999261020342, 0.46079685025653605, 0.90379849318617944, 0.12644625772427553)
sr.logistic.right.coef <- c(6.3166232538110236, 0.8239426190970669, -2.6195166721592753, 0.47456667217043452)
sr.logistic.right.loglik <- c(-89.720704480472676)
sr.logistic.right.se <- c(0.66286026259339648, 0.42485571260811322, 0.90952110844359346, 0.13898682492213985)
sr.gaussian.right.coef <- c(6.2559873330963054, 0.83076135737563161, -2.3862979027727258, 1.010203171251804)
sr.gaussian.right.loglik <- c(-89.023253446233127)
sr.gaussian.right.se <- c(0.64104392636898488, 0.44651749813287644, 0.89665580941930778, 0.12106221990390766)
sr.weibull.wt.coef <- c(1.8396381405085562, 0.15421088987039297, -0.41710288260443124, -0.41374044658186182)
sr.weibull.wt.loglik <- c(-175.59543636615501)
sr.weibull.wt.se <- c(0.10534380836369374, 0.078224225232452801, 0.16100885520839184, 0.10194064270028283)
sr.weibull.strata.coef <- c(1.8748726834975111, 0.19992584749419906, -0.54083357706266733, 0.3965629547363439)
sr.weibull.strata.loglik <- c(-53.919769117372503)
sr.weibull.strata.se <- c(0.14850580610636951, 0.15501851949283899, 0.23195893336638448, 0.33306309106545551)
sr.lognormal.wt.coef <- c(1.4556744665184549, 0.10817735190322911, -0.40963056820788601, 0.12425931957320915)
sr.lognormal.wt.loglik <- c(-193.37601174557176)
sr.lognormal.wt.se <- c(0.17640625865585874, 0.13584976658894504, 0.26152109094197989, 0.085885208658026443)
sr.lognormal.strata.coef <- c(1.3586422925088648, 0.21705699522262761, 0.20677002809723771, 0.57109784707855127)
sr.lognormal.strata.loglik <- c(-60.130437713340037)
sr.lognormal.strata.se <- c(0.26240257924126548, 0.26035592225050119, 0.19092449115145854, 0.30835527914018146)
sr.wts <- c(1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1)
sr.exp.closed <- c(1.6931170770990551)
heart.time <- c(15, 3, 624, 46, 127, 64, 1350, 280, 23, 10, 1024, 39, 730, 136, 1775, 1, 836, 60, 1536, 1549, 54, 47, 1, 51, 1367, 1264, 44, 994, 51, 1106, 897, 253, 147, 51, 875, 322, 838, 65, 815, 551, 66, 228, 65, 660, 25, 589, 592, 63, 12, 499, 305, 29, 456, 439, 48, 297, 389, 50, 339, 68, 26, 30, 237, 161, 14, 167, 110, 13, 1)
heart.status <- c(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0)
heart.age <- c(54.299999999999997, 40.399999999999999, 51, 42.5, 48, 54.600000000000001, 54.100000000000001, 49.5, 56.899999999999999, 55.299999999999997, 43.399999999999999, 42.799999999999997, 58.399999999999999, 52, 33.299999999999997, 54.200000000000003, 45, 64.5, 49, 40.600000000000001, 49, 61.5, 41.5, 50.5, 48.600000000000001, 45.5, 36.200000000000003, 48.600000000000001, 47.200000000000003, 36.799999999999997, 46.100000000000001, 48.799999999999997, 47.5, 52.5, 38.899999999999999, 48.100000000000001, 41.600000000000001, 49.100000000000001, 32.700000000000003, 48.899999999999999, 51.299999999999997, 19.699999999999999, 45.200000000000003, 48, 53, 47.5, 26.699999999999999, 56.399999999999999, 29.199999999999999, 52.200000000000003, 49.299999999999997, 54, 46.5, 52.899999999999999, 53.399999999999999, 42.799999999999997, 48.899999999999999, 46.399999999999999, 54.399999999999999, 51.399999999999999, 52.5, 45.799999999999997, 47.799999999999997, 43.799999999999997, 40.299999999999997, 26.699999999999999, 23.699999999999999, 28.899999999999999, 35.200000000000003)
heart.weibull.coef <- c(11.201524112360485, -0.10365745959989035, 0.54904185255025828)
heart.weibull.loglik <- c(-312.10766758171508)
heart.lognormal.coef <- c(8.8903786750700693, -0.072518637585878606, 0.81693213789353614)
heart.lognormal.loglik <- c(-311.62786782698117)
srd <- data.frame(x1 = sr.x1, x2 = sr.x2, rt = sr.rt, rs = sr.rs, lt = sr.lt, ls = sr.ls, t1 = sr.t1,
	t2 = sr.t2, ist = sr.ist)
fits <- list(right = Surv(rt, rs) ~ x1 + x2, left = Surv(lt, ls, type = "left") ~ x1 + x2,
	interval = Surv(t1, t2, ist, type = "interval") ~ x1 + x2)
for(dname in c("weibull", "exponential", "lognormal", "loglogistic")) for(tag in names(fits)) {
	f <- survreg(fits[[tag]], data = srd, dist = dname)
	ref <- get(paste("sr", dname, tag, "coef", sep = "."))
	got <- c(f$coefficients, if(!f$fixed.scale) log(f$scale))
	se <- sqrt(diag(f$var))
	cat(format(dname, width = 12), format(tag, width = 9), max(abs(got - ref)) < 1e-6,
		abs(f$loglik[2] - get(paste("sr", dname, tag, "loglik", sep = "."))) < 1e-9,
		max(abs(se/get(paste("sr", dname, tag, "se", sep = ".")) - 1)) < 1e-6, "\n")
}
for(dname in c("extreme", "logistic", "gaussian")) for(tag in "right") {
	f <- survreg(fits[[tag]], data = srd, dist = dname)
	got <- c(f$coefficients, log(f$scale))
	cat(format(dname, width = 12), format(tag, width = 9),
		max(abs(got - get(paste("sr", dname, tag, "coef", sep = ".")))) < 1e-6,
		abs(f$loglik[2] - get(paste("sr", dname, tag, "loglik", sep = "."))) < 1e-9,
		max(abs(sqrt(diag(f$var))/get(paste("sr", dname, tag, "se", sep = ".")) - 1)) < 1e-6, "\n")
}
# case weights and a scale per stratum
srd$w <- sr.wts
srd$g <- ifelse(sr.x2 == 1, "b", "a")
for(dname in c("weibull", "lognormal")) {
	f <- survreg(Surv(rt, rs) ~ x1 + x2, data = srd, dist = dname, weights = w)
	fs <- survreg(Surv(t1, t2, ist, type = "interval") ~ x1 + strata(g), data = srd, dist = dname)
	for(tag in c("wt", "strata")) {
		fit <- if(tag == "wt") f else fs
		ref <- function(k, dname, tag) get(paste("sr", dname, tag, k, sep = "."))
		cat(format(dname, width = 12), format(tag, width = 9),
			max(abs(c(fit$coefficients, log(fit$scale)) - ref("coef", dname, tag))) < 1e-6,
			abs(fit$loglik[2] - ref("loglik", dname, tag)) < 1e-9,
			max(abs(sqrt(diag(fit$var))/ref("se", dname, tag) - 1)) < 1e-6, "\n")
	}
}
fs
f0 <- survreg(Surv(rt, rs) ~ 1, data = srd, dist = "exponential")
abs(f0$coefficients - sr.exp.closed) < 1e-10
hd <- data.frame(time = heart.time, status = heart.status, age = heart.age)
for(dname in c("weibull", "lognormal")) {
	f <- survreg(Surv(time, status) ~ age, data = hd, dist = dname)
	ref <- get(paste("heart", dname, "coef", sep = "."))
	print(c(max(abs(c(f$coefficients, log(f$scale)) - ref)) < 1e-6,
		abs(f$loglik[2] - get(paste("heart", dname, "loglik", sep = "."))) < 1e-9))
}
f <- survreg(Surv(time, status) ~ age, data = hd)
f
summary(f)
# A distribution of the user's, evaluated by S at every pass: a log
# logistic written out in S must give the built-in's fits, which
# golden_survreg.py checks against scipy (right-, left-, interval-censored
# rows and a scale per stratum), to 1e-6 in the coefficients and log
# scale and 1e-9 in the log-likelihood; its quantiles; and the ways a
# distribution or the data can be wrong, each an error after which the
# next fit works.
srd <- data.frame(x1 = sr.x1, x2 = sr.x2, rt = sr.rt, rs = sr.rs, lt = sr.lt, ls = sr.ls, t1 = sr.t1,
	t2 = sr.t2, ist = sr.ist)
srd$g <- ifelse(sr.x2 == 1, "b", "a")
mylogis <- list(name = "My log logistic", log = T, spread = 1.8137993642342178,
	density = function(z) {
		w <- exp(-abs(z))
		lo <- ifelse(z > 0, 1/(1 + w), w/(1 + w))
		hi <- ifelse(z > 0, w/(1 + w), 1/(1 + w))
		cbind(lo, hi, w/(1 + w)^2, ifelse(z > 0, -1, 1) * (1 - w)/(1 + w), (w^2 - 4 * w + 1)/(1 + w)^2)
	},
	quantile = function(p) log(p/(1 - p)))
mynorm <- list(name = "My log normal", log = T,
	density = function(z) cbind(pnorm(z), pnorm(-z), dnorm(z), -z, z^2 - 1),
	quantile = function(p) qnorm(p))
short <- list(name = "Short", log = T, density = function(z) cbind(pnorm(z), pnorm(-z), dnorm(z), -z),
	quantile = qnorm)
survreg.distributions <- c(survreg.distributions, list(mylogis = mylogis, mynorm = mynorm, short = short))
fits <- list(right = Surv(rt, rs) ~ x1 + x2, left = Surv(lt, ls, type = "left") ~ x1 + x2,
	interval = Surv(t1, t2, ist, type = "interval") ~ x1 + x2)
for(tag in names(fits)) {
	f <- survreg(fits[[tag]], data = srd, dist = "mylogis")
	cat(format(tag, width = 9),
		max(abs(c(f$coefficients, log(f$scale)) - get(paste("sr.loglogistic", tag, "coef", sep = ".")))) < 1e-6,
		abs(f$loglik[2] - get(paste("sr.loglogistic", tag, "loglik", sep = "."))) < 1e-9, "\n")
}
fs <- survreg(Surv(t1, t2, ist, type = "interval") ~ x1 + strata(g), data = srd, dist = "mynorm")
c(max(abs(c(fs$coefficients, log(fs$scale)) - sr.lognormal.strata.coef)) < 1e-6,
	abs(fs$loglik[2] - sr.lognormal.strata.loglik) < 1e-9)
f <- survreg(Surv(rt, rs) ~ x1 + x2, data = srd, dist = "mylogis")
fb <- survreg(Surv(rt, rs) ~ x1 + x2, data = srd, dist = "loglogistic")
max(abs(predict(f, type = "quantile", p = c(0.25, 0.5)) - predict(fb, type = "quantile", p = c(0.25, 0.5)))) < 1e-5
# a fixed scale
f1 <- survreg(Surv(rt, rs) ~ x1, data = srd, dist = "mynorm", scale = 1.5)
f2 <- survreg(Surv(rt, rs) ~ x1, data = srd, dist = "lognormal", scale = 1.5)
c(f1$scale, max(abs(f1$coefficients - f2$coefficients)) < 1e-8, abs(f1$loglik[2] - f2$loglik[2]) < 1e-9)
r <- try(survreg(Surv(rt, rs) ~ x1, data = srd, dist = "short"))
wrong <- list(name = "Wrong", log = T, density = function(z) "a", quantile = qnorm)
survreg.distributions$wrong <- wrong
r <- try(survreg(Surv(rt, rs) ~ x1, data = srd, dist = "wrong"))
r <- try(survreg(Surv(rt, rs) ~ x1, data = srd, dist = "nosuch"))
r <- try(survreg(Surv(rt, rs * 0) ~ x1, data = srd, dist = "mylogis"))
r <- try(survreg(Surv(rt, rs) ~ x1, data = srd, dist = "weibull", scale = -1))
survreg.distributions$bad <- list(name = "Bad", log = T, code = 7)
r <- try(survreg(Surv(rt, rs) ~ x1, data = srd, dist = "bad"))
round(survreg(Surv(rt, rs) ~ x1, data = srd, dist = "mylogis")$coefficients, 4)
# The residuals through a distribution of the user's: the built-in fit
# read through the user's log logistic, log normal or Weibull (asymmetric:
# its saturated intervals are not centred on the mode) gives the built-in
# working, dfbeta and deviance residuals, the saturated terms found by
# search; a density of the wrong length is an error, the next call works.
myweib <- list(name = "My Weibull", log = T,
	density = function(z) {
		ez <- exp(z)
		cbind(1 - exp(-ez), exp(-ez), exp(z - ez), 1 - ez, (1 - ez)^2 - ez)
	},
	quantile = function(p) log(-log(1 - p)))
survreg.distributions$myweib <- myweib
fits <- list(right = Surv(rt, rs) ~ x1 + x2, interval = Surv(t1, t2, ist, type = "interval") ~ x1,
	strata = Surv(t1, t2, ist, type = "interval") ~ x1 + strata(g))
for(tag in names(fits)) for(pair in list(c("mylogis", "loglogistic"), c("mynorm", "lognormal"),
	c("myweib", "weibull"))) {
	fb <- survreg(fits[[tag]], data = srd, dist = pair[2])
	fu <- fb
	fu$dist <- pair[1]
	cat(format(tag, width = 9), format(pair[2], width = 12), sapply(c("working", "dfbeta", "deviance"),
		function(type, fu, fb) max(abs(residuals(fu, type = type) - residuals(fb, type = type))) < 1e-9,
		fu = fu, fb = fb), "\n")
}
fu <- survreg(Surv(rt, rs) ~ x1, data = srd, dist = "myweib")
fb <- survreg(Surv(rt, rs) ~ x1, data = srd, dist = "weibull")
max(abs(residuals(fu, type = "deviance") - residuals(fb, type = "deviance"))) < 1e-6
survreg.distributions$myweib$density <- function(z) cbind(z, z, z, z)
r <- try(residuals(fu, type = "working"))
survreg.distributions$myweib <- myweib
round(residuals(fu, type = "deviance")[1:5], 4)
