# Expected survival against a day-by-day walk in numpy (golden_survexp.py)
# over the subjects and synthetic rate table of golden_pyears.py: the
# Ederer and conditional cohort curves by sex, and each subject's own
# expected survival at its follow-up time.
py.age <- c(7300, 19135, 23915, 16017, 22261, 16474, 12536, 20709, 17200, 16263, 15049, 8696, 7958, 14884, 10281, 25359, 25436, 10351, 15040, 22202, 13081, 11485, 13905, 11332, 20967)
py.entry <- c(60, 1019, 156, 1287, 1041, 171, 1426, 596, 408, 899, 459, 811, 146, 15, 1343, 398, 422, 399, 1352, 1118, 765, 629, 352, 982, 1054)
py.futime <- c(2861, 0, 1785, 2581, 1147, 345, 1350, 872, 331, 1695, 2858, 400, 1633, 1333, 2443, 451, 1079, 190, 838, 1007, 169, 1747, 800, 2910, 2244)
py.status <- c(1, 1, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0)
py.sex <- c(1, 2, 1, 1, 1, 2, 1, 2, 2, 1, 2, 1, 1, 2, 2, 2, 1, 2, 1, 2, 1, 2, 1, 2, 2)
py.rates <- c(1.5e-05, 6e-05, 0.000105, 1.8e-05, 7.2e-05, 0.000126, 2.1e-05, 8.4e-05, 0.000147, 1e-05, 4e-05, 7e-05, 1.2e-05, 4.8e-05, 8.4e-05, 1.4e-05, 5.6e-05, 9.8e-05)
se.ederer1 <- c(1, 0.980405154847076, 0.959858664539789, 0.914703381881527, 0.81706689529716)
se.conditional1 <- c(1, 0.979935815251039, 0.956749908540206, 0.917547897740881, 0.873687391141699)
se.ederer2 <- c(1, 0.985954122632757, 0.971158263128032, 0.937577429166409, 0.866245603060176)
se.conditional2 <- c(1, 0.986095936328289, 0.972689372656655, 0.948473983401221, 0.909277374624775)
se.individual <- c(0.948592473399828, 1, 0.806305964457928, 0.810302211729392, 0.858863736470093, 0.98629478349498, 0.973212328646509, 0.960036475432374, 0.986776212808524, 0.876982711527336, 0.863335416521766, 0.992825857903813, 0.972736544156589, 0.943400856732096, 0.967308312812303, 0.967310247430863, 0.878546887986581, 0.998101803857376, 0.937333628330637, 0.915039541395912, 0.996962622193908, 0.978373284770353, 0.981242159731488, 0.96169877601028, 0.839828142784316)
near <- function(a, b, tol) max(abs(a - b)) < tol
rt <- array(py.rates, c(3, 3, 2), list(age = c("0", "40", "60"), year = c("0", "2", "5"), sex = c("m", "f")))
attr(rt, "factor") <- c(0, 0, 1)
attr(rt, "cutpoints") <- list(c(0, 40, 60) * 365, c(0, 2, 5) * 365, NULL)
oldClass(rt) <- "ratetable"
rv <- list(age = py.age, year = py.entry, sex = py.sex)
tt <- c(0, 365, 730, 1461, 2922)
e <- survexp(~ py.sex, data = rv, ratetable = rt, times = tt)
c(near(e$surv[, 1], se.ederer1, 1e-12), near(e$surv[, 2], se.ederer2, 1e-12))
e
ec <- survexp(py.futime ~ py.sex, data = rv, ratetable = rt, times = tt, conditional = T)
c(near(ec$surv[, 1], se.conditional1, 1e-12), near(ec$surv[, 2], se.conditional2, 1e-12))
ei <- survexp(py.futime ~ 1, data = rv, ratetable = rt, cohort = F)
near(ei, se.individual, 1e-12)
# a time no subject reaches: NA from there on
survexp(py.futime ~ py.sex, data = rv, ratetable = rt, times = c(tt, 4000), conditional = T)$surv[6, ]
r <- try(survexp(~ py.sex, data = rv, ratetable = rt))
r <- try(survexp(~ py.sex, data = rv, ratetable = rt, times = c(10, 5)))
# a group code outside 1..G selects no cells: that subject is left out
z <- .C("S_pyears3", 0, 2, 1, 0, 1, as.double(0), 0.001, as.double(c(1, 5, 0, 0)), as.double(c(10, 10)),
	1, 1, as.double(10), surv = double(1), n = integer(1))
c(z$n, abs(z$surv - exp(-0.01)) < 1e-14)
