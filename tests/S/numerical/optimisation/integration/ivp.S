# ivp.ab: y' = -y from 0 to 10, the oscillator over ten periods and a
# mildly stiff problem, against their closed forms.
r <- ivp.ab(1, c(0, 1, 5, 10), function(t, y) -y, tolerance = 1e-08)
dim(r)
r[, 1]
max(abs(r[, 2] - exp(- r[, 1]))) < 1e-07
osc <- ivp.ab(c(1, 0), c(0, 5 * pi, 20 * pi), function(t, y) c(y[2], - y[1]),
	tolerance = 1e-10)
max(abs(osc[3, 2:3] - c(1, 0))) < 1e-07
max(abs(osc[2, 2:3] - c(-1, 0))) < 1e-07
st <- ivp.ab(0, c(0, 2), function(t, y, k) - k * (y - cos(t)), k = 50)
all(abs(st[2, 2] - (2500/2501 * cos(2) + 50/2501 * sin(2) - 2500/2501 * exp(-100))) < 1e-05)
# Integrating backward.
b <- ivp.ab(exp(-2), c(2, 0), function(t, y) -y, tolerance = 1e-09)
all(abs(b[2, 2] - 1) < 1e-07)
# A problem solved inside the derivative of another: z(t) = exp(-t) by the
# inner solver, y' = -z y, so y(2) = exp(exp(-2) - 1).
zt <- function(t) if(t == 0) 1 else ivp.ab(1, c(0, t), function(t, y) -y, tolerance = 1e-10)[2, 2]
y2 <- ivp.ab(1, c(0, 2), function(t, y) - zt(t) * y, tolerance = 1e-08)[2, 2]
all(abs(y2 - exp(exp(-2) - 1)) < 1e-06)
# The solver's input messages, through its entry directly (derivative -y).
ivpab <- function(neq, t, y, rel, abs, work, iwork, tout)
{
	z <- list(t = as.double(t), y = as.double(y), work = work,
		iwork = as.integer(iwork), ycomm = double(max(neq, 1)))
	status <- as.integer(100)
	repeat {
		z <- .Fortran("ivpab", as.integer(neq), t = z$t, y = z$y,
			rel = as.double(rel), abs = as.double(abs), status = status,
			work = z$work, iwork = z$iwork, tcomm = as.double(tout),
			ycomm = z$ycomm)
		if(z$status != 0) return(z)
		status <- as.integer(0)
		z$ycomm <- - z$ycomm
	}
}
w <- c(2.220446049250313e-16, 1e+300, double(93 + 40))
z <- ivpab(0, 0, 1, 1e-6, 1e-6, w, c(0, 1, rep(0, 14)), 1)
z$status
z <- ivpab(2, 0, c(1, 1), c(1e-6, -1), c(-1e-6, 1e-6), w, c(0, 1, rep(0, 14)), 1)
z$status
# A new problem on its output point; then continuations that stay there,
# until the no-progress guard refuses the call (the status passed stays).
z <- ivpab(2, 0, c(1, 2), c(1e-6, 1e-6), c(1e-6, 1e-6), w, c(0, 1, rep(0, 14)), 0)
c(z$status, z$y, z$ycomm)
for(i in 1:7) {
	z <- ivpab(2, z$t, z$y, c(1e-6, 1e-6), c(1e-6, 1e-6), z$work, c(0, 1, 1, z$iwork[4:16]), 0)
	print(z$status)
}
# A new problem afterwards is not refused.
z <- ivpab(1, 0, 1, 1e-6, 1e-6, w, c(0, 1, rep(0, 14)), 1)
c(z$status, abs(z$y - exp(-1)) < 1e-5)
