# G-rho tests against statsmodels survdiff (golden.py): log-rank (rho 0)
# and rho 1 on the Gehan 6-MP data (published log-rank 16.79) and on three
# groups within two strata; the printed table; one group refused.
syn.t <- c(8, 7, 27, 6, 4, 33, 6, 7, 17, 2, 6, 24, 2, 1, 2, 5, 30, 39, 19, 13, 5, 2, 5, 4, 12, 5, 4, 3, 2, 8, 2, 4, 21, 5, 14, 4, 3, 2, 5, 5, 23, 1, 15, 4, 9, 4, 5, 14, 1, 12, 1, 25, 2, 3, 2, 2, 5, 1, 8, 14)
syn.d <- c(1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1)
syn.x2 <- c(1, 1, 1, 1, 1, 2, 2, 1, 0, 0, 0, 2, 0, 0, 1, 2, 2, 1, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 2, 1, 0, 2, 2, 0, 1, 1, 0, 2, 2, 1, 2, 2, 1, 0, 1, 2, 1, 2, 0, 1, 2, 2, 2, 1, 1, 0, 1, 0, 1, 1)
syn.strata <- c(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2)
sd.gehan.rho0 <- c(16.7929409892165)
sd.syn.rho0 <- c(9.9156430526565)
sd.gehan.rho1 <- c(14.4571508187171)
sd.syn.rho1 <- c(11.4561902469934)
time <- c(6,6,6,6,7,9,10,10,11,13,16,17,19,20,22,23,25,32,32,34,35,1,1,2,2,3,4,4,5,5,8,8,8,8,11,11,12,12,15,17,22,23)
status <- c(1,1,1,0,1,0,1,0,0,1,1,0,0,0,1,1,0,0,0,0,0,rep(1, 21))
treat <- rep(c(1, 0), c(21, 21))
lr <- survdiff(Surv(time, status) ~ treat)
lr
c(abs(lr$chisq - sd.gehan.rho0) < 1e-10, abs(survdiff(Surv(time, status) ~ treat, rho = 1)$chisq - sd.gehan.rho1) < 1e-10)
c(abs(survdiff(Surv(syn.t, syn.d) ~ syn.x2 + strata(syn.strata))$chisq - sd.syn.rho0) < 1e-10,
  abs(survdiff(Surv(syn.t, syn.d) ~ syn.x2 + strata(syn.strata), rho = 1)$chisq - sd.syn.rho1) < 1e-10)
r <- try(survdiff(Surv(time, status) ~ rep(1, 42)))
