# The run-time library of compiled code reached from S: sorts with their
# permutations, repeats, a composed and printed line, and the error-message
# package under the option warn.
.Fortran("sortpi", as.integer(c(5, 3, 8, 1, 9, 2, 7)), as.integer(7), as.integer(1:7))[[3]]
.Fortran("sortl8", as.double(c(3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1)), as.integer(14), integer(14))[[3]]
.Fortran("sortl8", as.double(rep(4, 5)), as.integer(5), integer(5))[[3]]
.Fortran("repf", as.integer(1:3), as.integer(3), integer(7), as.integer(7))[[3]]
.Fortran("psort8", as.double(c(9, 1, 8, 2, 7, 3, 6, 4, 5)), as.integer(9), as.integer(5), as.integer(1))[[1]][5]
invisible(.Fortran("enci00", as.integer(-42), as.integer(5)))
invisible(.Fortran("enco00", as.integer(8), as.integer(4)))
invisible(.Fortran("prtfil", as.integer(1)))
# Each problem in a session of its own, since a problem ends a script.
problem <- function(text)
	invisible(system(paste("echo '", text, "' >case.S; S_SILENT_STARTUP=1 /proc/$PPID/exe /BATCH case.S 2>&1 | grep -v '^Task of batch file'", sep = "")))
problem('options(warn = 1); .Fortran("xerror", "something bad", as.integer(13), as.integer(7), as.integer(2))')
problem('options(warn = 0); .Fortran("xerror", "a warning from compiled code", as.integer(28), as.integer(4), as.integer(0))[[3]]')
problem('.Fortran("psort8", as.double(c(1, NA)), as.integer(2), as.integer(1), as.integer(1), NAOK = T)')
problem('.Fortran("jstkrl", as.integer(1))')
problem('.Fortran("jstkgt", as.integer(0), as.integer(2))')
