# Person-years against a day-by-day walk in numpy (golden_pyears.py): age
# groups that advance with follow-up (tcut) by sex, a synthetic rate table
# by age, calendar date and sex for the expected events and expected
# person-years; a subject before the first age group (time off the
# table) and one without follow-up.
py.age <- c(7300, 19135, 23915, 16017, 22261, 16474, 12536, 20709, 17200, 16263, 15049, 8696, 7958, 14884, 10281, 25359, 25436, 10351, 15040, 22202, 13081, 11485, 13905, 11332, 20967)
py.entry <- c(60, 1019, 156, 1287, 1041, 171, 1426, 596, 408, 899, 459, 811, 146, 15, 1343, 398, 422, 399, 1352, 1118, 765, 629, 352, 982, 1054)
py.futime <- c(2861, 0, 1785, 2581, 1147, 345, 1350, 872, 331, 1695, 2858, 400, 1633, 1333, 2443, 451, 1079, 190, 838, 1007, 169, 1747, 800, 2910, 2244)
py.status <- c(1, 1, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0)
py.sex <- c(1, 2, 1, 1, 1, 2, 1, 2, 2, 1, 2, 1, 1, 2, 2, 2, 1, 2, 1, 2, 1, 2, 1, 2, 2)
py.rates <- c(1.5e-05, 6e-05, 0.000105, 1.8e-05, 7.2e-05, 0.000126, 2.1e-05, 8.4e-05, 0.000147, 1e-05, 4e-05, 7e-05, 1.2e-05, 4.8e-05, 8.4e-05, 1.4e-05, 5.6e-05, 9.8e-05)
py.pyears <- matrix(c(6.06160164271047, 13.3360711841205, 0.952772073921971, 7.92881587953457, 3.05270362765229, 17.6071184120465, 13.3251197809719, 4.94182067077344, 6.86926762491444, 0.711841204654346), 5)
py.n <- matrix(c(3, 4, 1, 3, 2, 3, 4, 2, 3, 1), 5)
py.event <- matrix(c(0, 0, 1, 1, 1, 2, 2, 1, 0, 0), 5)
py.expected <- matrix(c(0.0415709999999998, 0.38465999999997, 0.0292320000000002, 0.358070999999999, 0.138852, 0.0857539999999984, 0.232328000000007, 0.0868640000000015, 0.230635999999987, 0.0198660000000001), 5)
py.expected.pyears <- matrix(c(6.00241730410624, 12.4733583179804, 0.783428117683598, 7.31600415203555, 2.80187407174887, 17.3086143928626, 12.6934187478341, 4.83822886987728, 6.37810628362112, 0.695770559063133), 5)
py.offtable <- c(15.750855578371)
near <- function(a, b, tol) max(abs(a - b)) < tol
rt <- array(py.rates, c(3, 3, 2), list(age = c("0", "40", "60"), year = c("0", "2", "5"), sex = c("m", "f")))
attr(rt, "factor") <- c(0, 0, 1)
attr(rt, "cutpoints") <- list(c(0, 40, 60) * 365, c(0, 2, 5) * 365, NULL)
oldClass(rt) <- "ratetable"
rv <- list(age = py.age, year = py.entry, sex = py.sex)
agegrp <- tcut(py.age, c(30, 40, 50, 60, 70, 80) * 365, labels = c("30-40", "40-50", "50-60", "60-70", "70-80"))
p <- pyears(Surv(py.futime, py.status) ~ agegrp + py.sex, data = rv, ratetable = rt)
c(near(p$pyears, py.pyears, 1e-10), near(p$n, py.n, 0.5), near(p$event, py.event, 1e-12),
  near(p$expected, py.expected, 1e-12), abs(p$offtable - py.offtable) < 1e-10)
p
pe <- pyears(Surv(py.futime, py.status) ~ agegrp + py.sex, data = rv, ratetable = rt, expect = "pyears")
near(pe$expected, py.expected.pyears, 1e-10)
# follow-up times alone: no events; one dimension gives a vector
p1 <- pyears(py.futime ~ agegrp)
c(near(p1$pyears, apply(py.pyears, 1, sum), 1e-10), is.null(p1$event))
p1$pyears
r <- try(pyears(Surv(py.futime, py.status) ~ agegrp, ratetable = 1:3))
r <- try(pyears(-py.futime ~ agegrp))
# a rate-table dimension interpolated in two steps per cell: the first half
# of a cell has its own rate, the second the mean with the next cell's
r2 <- array(c(0.01, 0.03), 2, list(t = c("0", "20")))
attr(r2, "factor") <- 2
attr(r2, "cutpoints") <- list(c(0, 10, 20))
oldClass(r2) <- "ratetable"
e2 <- pyears(Surv(30, 1) ~ tcut(0, c(0, 100)), data = list(t = 0), ratetable = r2)$expected
abs(e2 - (10 * 0.01 + 10 * 0.02 + 10 * 0.03)) < 1e-14
# a zero rate: the expected person-years are the person-years themselves
r0 <- r2
r0[] <- 0
pyears(Surv(30, 1) ~ tcut(0, c(0, 100)), data = list(t = 0), ratetable = r0, expect = "pyears", scale = 1)$expected
