# Seasonal adjustment by SABL on monthly series: the components and their
# identities, the power chosen for multiplicative and additive seasonality,
# the stages one by one against the whole run, calendar adjustment,
# revisions, and the messages of series the routines refuse.
agrees <- function(a, b, tol) all(abs(as.vector(a) - as.vector(b)) <= tol * pmax(1, abs(as.vector(b))))
month <- 1:120
level <- 50 * exp(0.01 * month)
x <- rts(level * (1 + 0.2 * sin(2 * pi * month/12)) * (1 + 0.01 * cos(1.7 * month^2)), start = c(1981, 1),
	frequency = 12)
a <- sabl(x)
a
a$power
agrees(a$trend + a$seasonal + a$irregular, a$transformed - a$calendar, 1e-06)
agrees(a$adjusted, exp(a$transformed - a$seasonal), 1e-05)
tsp(a$projection)
# An additive series: power 1 is chosen, and adjusted is x minus seasonal.
y <- rts(20 + 0.1 * month + 3 * sin(2 * pi * month/12) + 0.05 * cos(1.7 * month^2), start = c(1981, 1),
	frequency = 12)
b <- sabl(y)
b$power
agrees(b$adjusted, y - b$seasonal, 1e-06)
# A fixed power, the stages one by one.
f <- sabl(x, power = 0.5)
f$power
p <- sabl.power(x, npow = 1, power = 0.5)
agrees(p$transformed, f$transformed, 1e-06)
d <- sabl.decompose(p$transformed)
agrees(d$trend, f$trend, 1e-06)
agrees(d$seasonal, f$seasonal, 1e-06)
agrees(d$projection, f$projection, 1e-06)
# Calendar adjustment with revisions: the stages agree with the whole run.
g <- sabl(x, power = 1, calendar = T, revisions = T)
m <- sabl.monthlength(x)
agrees(m[c(1, 2, 38)], x[c(1, 2, 38)]/(c(31, 28, 29)/30.4375), 1e-06)
cal <- sabl.calendar(m)
agrees(cal$calendar[1:120], g$calendar, 1e-05)
agrees(g$trend + g$seasonal + g$irregular, g$transformed - g$calendar, 1e-05)
length(g$revisions)
tsp(g$revisions)
r <- sabl.revisions(cal$adjusted)
agrees(r$revisions, g$revisions, 1e-05)
# Refused series and windows, and a call after them that is unaffected.
short <- rts(1:30 + 0.5, start = c(1990, 1), frequency = 12)
e1 <- try(sabl(short))
e2 <- try(sabl(rts(c(1:40, NA), frequency = 12)))
a2 <- sabl(x)
agrees(a2$trend, a$trend, 0)
# Even windows lose 1, and six cycles have no revisions: both warn.
{
	w <- sabl(x, trend.window = 12, seasonal.window = 8)
	v <- sabl(rts(level[1:72], start = c(1981, 1), frequency = 12), revisions = T)
	c(length(w$trend), is.null(v$revisions))
}
