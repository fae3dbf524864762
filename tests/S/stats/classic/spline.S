# spline as users call it: the worked three-point example, unsorted x,
# periodic data, a single series, an x-y list inside a range, and the
# mistakes the command reports.
spline(c(0, 1, 2), c(0, 1, 0))
spline(c(2, 0, 1), c(0, 0, 1), n = 5)$y
spline(c(0, 1, 2, 3), c(0, 1, 0, 0), periodic = T, n = 6)
r <- try(spline(c(0, 1, 2, 3), c(0, 1, 0, 1), periodic = T))
r <- try(spline(c(0, 1, 1), c(0, 1, 0)))
r <- try(spline(c(0, 1), c(0, 1)))
r <- try(spline(1:3, 1:4))
spline(c(1, 4, 9, 16))$x
spline(list(x = c(0, 1, 2), y = c(0, 1, 0)), xmin = 0.5, xmax = 1.5, n = 4)
