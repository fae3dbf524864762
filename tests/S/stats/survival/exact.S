# The exact partial likelihood for tied events against a listing of every
# subset of each risk set (golden_exact.py): the Gehan 6-MP data
# (published -1.628, se 0.433) and a (start, stop] set with strata and an
# offset; without ties it is the Breslow fit; a tied set far too large to
# list, against the closed form of one tied set with a binary covariate.
ex.gehan.coef <- c(-1.62824395167239)
ex.gehan.se <- c(0.433131296492388)
ex.gehan.loglik <- c(-82.6692792527922, -74.5431011645186)
ex.ag.coef <- c(0.313059886122673, 0.382362124438695)
ex.ag.se <- c(0.246042790455178, 0.468303688329712)
ex.ag.loglik <- c(-58.9514668363724, -57.8330508756901)
ag.start <- c(2.5, 3.5, 2.5, 4.5, 1.5, 2.5, 4.5, 1.5, 0.5, 2.5, 2.5, 2.5, 4.5, 3.5, 3.5, 5.5, 2.5, 2.5, 1.5, 2.5, 4.5, 2.5, 3.5, 5.5, 0.5, 1.5, 3.5, 2.5, 2.5, 4.5, 0.5, 2.5, 2.5, 3.5, 5.5, 0.5, 1.5, 3.5, 2.5, 2.5, 1.5, 3.5, 1.5, 2.5, 4.5, 1.5, 1.5, 2.5, 0.5, 2.5, 3.5, 1.5, 3.5, 0.5)
ag.stop <- c(3, 5, 4.5, 7, 13, 4.5, 8, 3, 2.5, 3, 9, 4.5, 7, 8, 5.5, 6, 12, 3, 6, 4.5, 15, 7, 5.5, 28, 6, 3.5, 26, 7, 4.5, 9, 9, 3, 7, 5.5, 6, 27, 2, 21, 3, 15, 3.5, 10, 5, 4.5, 6, 3, 3, 4, 2.5, 3, 8, 3.5, 5, 2)
ag.event <- c(1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1)
ag.x1 <- c(-0.928469376289112, -1.75698287556575, -0.502943865935635, -0.502943865935635, 0.8681331617103, 0.679243737752129, 0.679243737752129, -0.791791732873934, 2.32535412716625, 2.32535412716625, 1.01340522867183, -0.512532351913239, -0.512532351913239, 0.146181467712533, 0.202277167177038, 0.202277167177038, -0.19958623531583, 1.55619096380803, 1.76253431655734, 0.0990038059886412, 0.0990038059886412, 0.564171236901256, 0.490227998792124, 0.490227998792124, -0.18273060322551, -1.02831612354698, -1.02831612354698, -1.1504534350336, 0.379101998136136, 0.379101998136136, 0.223797339181779, 0.0899508528437539, 0.17777090362923, 0.303520885460607, 0.303520885460607, -0.308102433021567, -1.63635613126049, -1.85056737591194, 1.04788396292439, 0.0456789385375878, -1.28563109282699, -1.28563109282699, -0.766049251903861, 0.407341696008175, 0.407341696008175, 1.42497411555025, 1.10028853927157, 0.377025566119312, 0.338118518593216, 0.338118518593216, -1.07460185128466, 0.189356120775742, 0.189356120775742, -0.566755710632183)
ag.x2 <- c(0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0)
ag.strata <- c(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2)
ag.offset <- c(-0.33, 0.35, 0.04, 0.04, 0.07, -0.09, -0.09, -0.35, -0.21, -0.21, -0.07, -0.29, -0.29, 0.01, 0.14, 0.14, -0.18, -0.11, 0.18, -0.29, -0.29, 0.12, -0.32, -0.32, 0.21, -0.02, -0.02, -0.13, -0.04, -0.04, 0.36, -0.27, -0.25, 0.18, 0.18, 0.18, -0.05, 0.15, -0.01, 0.13, -0, -0, 0.04, 0.04, 0.04, -0.1, -0, 0.1, 0.03, 0.03, -0.25, 0.06, 0.06, 0.46)
near <- function(a, b, tol) max(abs(a - b)) < tol
time <- c(6,6,6,6,7,9,10,10,11,13,16,17,19,20,22,23,25,32,32,34,35,1,1,2,2,3,4,4,5,5,8,8,8,8,11,11,12,12,15,17,22,23)
status <- c(1,1,1,0,1,0,1,0,0,1,1,0,0,0,1,1,0,0,0,0,0,rep(1, 21))
treat <- rep(c(1, 0), c(21, 21))
fx <- coxph(Surv(time, status) ~ treat, method = "exact")
c(near(fx$coef, ex.gehan.coef, 1e-8), near(sqrt(fx$var), ex.gehan.se, 1e-6), near(fx$loglik, ex.gehan.loglik, 1e-10))
fx
fa <- coxph(Surv(ag.start, ag.stop, ag.event) ~ ag.x1 + ag.x2 + strata(ag.strata) + offset(ag.offset),
	method = "exact")
c(near(fa$coef, ex.ag.coef, 1e-8), near(sqrt(diag(fa$var)), ex.ag.se, 1e-6), near(fa$loglik, ex.ag.loglik, 1e-10))
# no tied events: the Breslow fit
u <- time + seq(0, 0.41, length = 42)
fu <- coxph(Surv(u, status) ~ treat, method = "exact")
fb <- coxph(Surv(u, status) ~ treat, method = "breslow")
c(near(fu$coef, fb$coef, 1e-10), near(fu$var, fb$var, 1e-10), near(fu$loglik, fb$loglik, 1e-10),
  abs(fu$score - fb$score) < 1e-10)
# 450 events tied at one time among 600, half of them treated (x = 1):
# the tie's likelihood is exp(b k) / sum_j choose(300, j) choose(300, 450 - j) exp(b j),
# k the treated among the events, and its information the variance of j
# under those weights; far beyond listing C(600, 450) subsets
x <- rep(c(1, 0), 300)
ev <- rep(c(1, 1, 0, 1), 150)
big <- coxph(Surv(rep(1, 600), ev) ~ x, method = "exact", init = 0.2, control = coxph.control(iter.max = 0))
j <- 150:300
lw <- lchoose(300, j) + lchoose(300, 450 - j) + 0.2 * j
w <- exp(lw - max(lw))
w <- w/sum(w)
closed <- 0.2 * sum(x * ev) - (max(lw) + log(sum(exp(lw - max(lw)))))
c(abs(big$loglik[1] - closed) < 1e-8, abs(1/big$var - (sum(w * j^2) - sum(w * j)^2)) < 1e-8)
# weights are refused; the fit's residuals take the Efron form
r <- try(coxph(Surv(time, status) ~ treat, method = "exact", weights = rep(2, 42)))
length(residuals(fx, "score"))
