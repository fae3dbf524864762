# Cox models against statsmodels PHReg (golden.py): the Gehan 6-MP data
# with Breslow and Efron ties (published: -1.509 and -1.572), a synthetic
# set with ties, two strata and an offset; summary with the three tests;
# and the fits that cannot be made.
gehan.breslow.coef <- c(-1.50919141258588)
gehan.breslow.se <- c(0.409564406366741)
gehan.breslow.loglik <- c(-86.3796220711455)
gehan.breslow.loglik0 <- c(-93.9850504782452)
gehan.efron.coef <- c(-1.57212514882907)
gehan.efron.se <- c(0.412396717709456)
gehan.efron.loglik <- c(-85.0084245773716)
gehan.efron.loglik0 <- c(-93.1842699968477)
syn.breslow.coef <- c(0.319071115329655, -0.716346116076264)
syn.breslow.se <- c(0.159211445099852, 0.240285477089505)
syn.breslow.loglik <- c(-112.851369602471)
syn.efron.coef <- c(0.336734213466837, -0.767971124524012)
syn.efron.se <- c(0.159151923118488, 0.243838017985661)
syn.efron.loglik <- c(-110.057145874936)
syn.t <- c(8, 7, 27, 6, 4, 33, 6, 7, 17, 2, 6, 24, 2, 1, 2, 5, 30, 39, 19, 13, 5, 2, 5, 4, 12, 5, 4, 3, 2, 8, 2, 4, 21, 5, 14, 4, 3, 2, 5, 5, 23, 1, 15, 4, 9, 4, 5, 14, 1, 12, 1, 25, 2, 3, 2, 2, 5, 1, 8, 14)
syn.d <- c(1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1)
syn.x1 <- c(-1.09330590552263, 0.778087832159625, -0.381610305521529, 0.295871096293372, 0.336442236621338, -1.94678665316796, 0.501375584947677, -0.966184184837061, -1.24417017872132, 1.11612918492903, -1.61282488927119, -1.58885006549359, -0.841383403133189, 1.40600677667818, 0.924430290900851, -0.166620592963075, 1.80702909963041, -0.759976751699328, -1.79530832583621, 0.66967285811079, 0.216506703596658, 0.34549039854784, -1.0953575216751, 0.564096665663958, 0.307103479861382, -1.2513596339832, 0.536896214261403, 0.278787733028754, 1.4244329570008, -0.395367501634772, 0.255447669990435, 0.92998813831752, -1.2298765019572, -0.524997153420493, -0.985100254805999, -0.553742837054881, 1.34681581522479, 0.700648218840751, 0.410760192109128, 0.325704787142988, 0.554819051557468, 1.41983002824374, 0.640893557797023, 1.48582633220432, 0.269439725200727, 0.0452502747798566, 0.355073937986229, -0.26754204677093, 0.526701887665927, -2.54156612659397, -0.426487289428038, -0.567526031444934, -0.966945974390628, 0.667561658243918, 1.01861390219694, 1.11894963277061, -0.826208739568268, 0.48456409941539, -1.61693936976511, -0.419842669544377)
syn.x2 <- c(1, 1, 1, 1, 1, 2, 2, 1, 0, 0, 0, 2, 0, 0, 1, 2, 2, 1, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 2, 1, 0, 2, 2, 0, 1, 1, 0, 2, 2, 1, 2, 2, 1, 0, 1, 2, 1, 2, 0, 1, 2, 2, 2, 1, 1, 0, 1, 0, 1, 1)
syn.strata <- c(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2)
syn.offset <- c(-0.1, 0.39, 0.05, 0.01, -0.18, -0.28, -0.26, -0.24, -0.19, 0.06, 0.03, -0.04, 0.01, -0.08, 0.23, 0.12, 0.48, -0.08, 0.7, 0.1, 0.09, 0.29, -0.14, 0.15, 0.21, 0.1, 0.13, -0.4, 0.54, -0.04, -0.75, 0.54, 0.19, 0.12, -0.04, -0.11, 0.19, 0.72, 0.21, 0.3, 0.04, -0.36, -0.05, -0.04, 0.18, 0.13, -0, -0.43, -0.44, -0.29, -0.65, -0.38, 0.31, -0.12, -0.42, -0.46, 0.05, 0.06, 0.02, 0.11)
time <- c(6,6,6,6,7,9,10,10,11,13,16,17,19,20,22,23,25,32,32,34,35,1,1,2,2,3,4,4,5,5,8,8,8,8,11,11,12,12,15,17,22,23)
status <- c(1,1,1,0,1,0,1,0,0,1,1,0,0,0,1,1,0,0,0,0,0,rep(1, 21))
treat <- rep(c(1, 0), c(21, 21))
fb <- coxph(Surv(time, status) ~ treat, method = "breslow")
fe <- coxph(Surv(time, status) ~ treat)
c(abs(fb$coef - gehan.breslow.coef) < 1e-8, abs(fe$coef - gehan.efron.coef) < 1e-8)
c(abs(sqrt(fb$var) - gehan.breslow.se) < 1e-6, abs(sqrt(fe$var) - gehan.efron.se) < 1e-6)
c(abs(fb$loglik - c(gehan.breslow.loglik0, gehan.breslow.loglik)) < 1e-10,
  abs(fe$loglik - c(gehan.efron.loglik0, gehan.efron.loglik)) < 1e-10)
fe
summary(fb)
for(ties in c("breslow", "efron")) {
	f <- coxph(Surv(syn.t, syn.d) ~ syn.x1 + syn.x2 + strata(syn.strata) + offset(syn.offset), method = ties)
	print(c(max(abs(f$coef - get(paste("syn.", ties, ".coef", sep = "")))) < 1e-8,
		max(abs(sqrt(diag(f$var)) - get(paste("syn.", ties, ".se", sep = "")))) < 1e-6,
		abs(f$loglik[2] - get(paste("syn.", ties, ".loglik", sep = ""))) < 1e-10))
}
# doubled case weights equal each row twice
w2 <- coxph(Surv(time, status) ~ treat, weights = rep(2, 42), method = "breslow")
d2 <- coxph(Surv(c(time, time), c(status, status)) ~ c(treat, treat), method = "breslow")
abs(w2$coef - d2$coef) < 1e-10
options(warn = 1)
const <- rep(1, 42)
fc <- coxph(Surv(time, status) ~ treat + const)
fc$coef
r <- try(coxph(Surv(time, rep(0, 42)) ~ treat))
coxph(Surv(time, status) ~ treat, control = coxph.control(iter.max = 1))$iter
r <- try(coxph(Surv(time, status) ~ treat, method = "exakt"))
