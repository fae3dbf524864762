# Logarithmic axes on the recording device (its text lines show the
# labels): the data's logarithms with NA for values that are not positive
# and one warning line; marks at 1 and 5 times the powers of ten over
# 3 .. 700 with style "s"; with style "r" the marks run from 5 to 500;
# over 2 .. 3 too few marks fall in the range, so linear ticks 2, 2.2, ..,
# 3 stand at their logarithms.  Non-positive limits and stored parameters
# that no logarithmic axis can have end the call with the library's line.
recorder(echo = T)
par.word <- function(k, v) invisible(.Fortran("amstfz", k + 1, as.single(v)))
r <- .Fortran("logtrn", x = as.single(c(1, 10, 0, -5, NA)), 5, NAOK = T)
r$x
par.word(102, 115)
invisible(.Fortran("logaxz", 1, " ", as.single(3), as.single(700), 5, 3))
par.word(102, 114)
invisible(.Fortran("logaxz", 1, " ", as.single(3), as.single(700), 5, 3))
par.word(102, 105)
invisible(.Fortran("logaxz", 1, " ", as.single(2), as.single(3), 5, 3))
r <- try(.Fortran("logaxz", 1, " ", as.single(0), as.single(10), 5, 3))
par.word(104, 20000)
r <- try(.Fortran("laxisz", 1, T, T))
