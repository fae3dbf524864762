# Time-series axes on the recording device: a monthly series over
# 1990 .. 1992.5 with 5 intervals asked for gets ticks every 6 months,
# labelled with the year and the month's name (label length 7) or its
# letter (label length 4); a quarterly series labels its ticks 1Q to 4Q;
# negative times carry no year; a yearly series over 1900 .. 1990 gets
# labels every 10 years, without minor ticks for lab(1) 5 and with minor
# ticks every 5 years for lab(1) 10 (the last segments line).
recorder(echo = T)
par.word <- function(k, v) invisible(.Fortran("amstfz", k + 1, as.single(v)))
par.word(102, 115)
par.word(56, 5)
par.word(58, 7)
invisible(.Fortran("timaxz", 1, " ", as.single(1990), as.single(1992.5), as.single(12), 3))
par.word(58, 4)
invisible(.Fortran("timaxz", 1, " ", as.single(1990), as.single(1992.5), as.single(12), 3))
invisible(.Fortran("timaxz", 1, " ", as.single(1990), as.single(1991), as.single(4), 3))
invisible(.Fortran("timaxz", 1, " ", as.single(-2), as.single(-1), as.single(4), 3))
invisible(.Fortran("timaxz", 1, " ", as.single(1900), as.single(1990), as.single(1), 3))
par.word(56, 10)
invisible(.Fortran("timaxz", 1, " ", as.single(1900), as.single(1990), as.single(1), 3))
