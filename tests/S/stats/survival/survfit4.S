# Tie-corrected Fleming-Harrington terms against a numpy reference
# (golden_survfit4.py): no events, one, a few tied and a thousand tied;
# an integer where the number at risk is expected is refused, a
# negative count gives NA, and no times give nothing.
f4.d <- c(0, 1, 2, 3, 5, 1000)
f4.r <- c(5, 4, 10, 7.5, 20, 5000)
f4.w <- c(0, 1, 2, 4.5, 6.5, 1000)
f4.hazard <- c(1, 0.25, 0.10555555555555556, 0.17407407407407405, 0.058125313801299337, 0.00022311855318920973)
f4.var <- c(1, 0.0625, 0.01117283950617284, 0.031646090534979424, 0.0034171747962724831, 4.9988751270833314e-08)
z <- .C("S_survfit4", length(f4.d), as.integer(f4.d), x1 = f4.r, x2 = f4.w)
c(max(abs(z$x1 - f4.hazard) / f4.hazard) < 1e-13, max(abs(z$x2 - f4.var) / f4.var) < 1e-13)
# one event: 1/r and 1/r^2, whatever the weight of the event
unlist(.C("S_survfit4", 1, 1, x1 = as.double(4), x2 = 0.5)[3:4])
r <- try(.C("S_survfit4", 1, 2, x1 = 4, x2 = 1))
unlist(.C("S_survfit4", 2, c(-1, 0), x1 = as.double(c(3, 3)), x2 = as.double(c(1, 1)))[3:4])
length(.C("S_survfit4", 0, integer(0), x1 = double(0), x2 = double(0))$x1)
