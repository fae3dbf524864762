# nlregb: Misra1a with an active upper bound from two starts and a small box
# problem against scipy's bounded least squares
# (tests/S/numerical/optimisation/bounded/golden/make_nlregb.py), with a jacobian and by
# differences; a parameter fixed by lower = upper; sizes from S checked.
y <- c(10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02, 44.82, 50.76, 55.05, 61.01,
	66.4, 75.47, 81.78)
x <- c(77.6, 114.9, 141.1, 190.8, 239.9, 289, 332.8, 378.4, 434.8, 477.3, 536.8, 593.1,
	689.1, 760)
misra <- function(b) b[1] * (1 - exp(-b[2] * x)) - y
misra.j <- function(b) cbind(1 - exp(-b[2] * x), b[1] * x * exp(-b[2] * x))
m <- nlregb(14, c(b1 = 150, b2 = 1e-4), misra, misra.j, lower = 0, upper = c(200, 1))
names(m)
m$message
names(m$parameters)
as.vector(m$parameters[1]) == 200
abs(m$parameters[[2]] / 0.0006790593778031416 - 1) < 1e-8
abs(m$objective / 3.3344458821921115 - 1) < 1e-8
m <- nlregb(14, c(190, 5e-4), misra, lower = 0, upper = c(200, 1))
as.vector(m$parameters[1]) == 200
abs(m$parameters[2] / 0.0006790593778031117 - 1) < 1e-8
abs(m$objective / 3.3344458821920493 - 1) < 1e-8
# A start outside the box is projected into it first.
m <- nlregb(14, c(500, 1e-4), misra, misra.j, upper = c(200, 1))
as.vector(m$parameters[1]) == 200
abs(m$objective / 3.3344458821921115 - 1) < 1e-8
rosen <- function(z) c(10 * (z[2] - z[1]^2), 1 - z[1])
rosen.j <- function(z) matrix(c(-20 * z[1], -1, 10, 0), 2, 2)
r <- nlregb(2, c(-1.2, 2), rosen, rosen.j, lower = c(-2, 1.5), upper = c(0, 3))
r$parameters[2] == 1.5
abs(r$parameters[1] + 1.2210262422282618) < 1e-8
abs(r$objective - 4.941229317989185) < 1e-9
r <- nlregb(2, c(-1.2, 2), rosen, lower = c(-2, 1.5), upper = c(0, 3))
r$parameters[2] == 1.5
abs(r$parameters[1] + 1.2210262422282618) < 1e-6
# lower = upper: b2 stays where it is put.
seen <- NULL
f <- nlregb(14, c(150, 5e-4), function(b) { seen <<- c(seen, b[2]); misra(b) },
	lower = c(0, 5e-4), upper = c(1000, 5e-4))
all(seen == 5e-4)
f$parameters[2] == 5e-4
# Limits and failures.
nlregb(14, c(150, 1e-4), misra, misra.j, control = list(iter.max = 1))$message
r <- nlregb(2, c(1, 1), function(z) c(NA, 1))
r$message
storage.mode(r$objective)
is.na(r$objective)
e <- try(nlregb(3, c(1, 1), rosen))
e <- try(nlregb(2, c(1, 1), rosen, function(z) 1:3))
e <- try(nlregb(2, c(1, 1), rosen, lower = c(0, 0, 0)))
e <- try(nlregb(2, c(1, 1), rosen, lower = c(2, 0), upper = c(1, 5)))
e <- try(nlregb(2.5, c(1, 1), rosen))
e <- try(nlregb(c(2, 2), c(1, 1), rosen))
