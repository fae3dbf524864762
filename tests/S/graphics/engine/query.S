# The generic text and query operations on the low-level recording device.
# A string running out of the window shows its first characters and one
# report.  The query reads its line only from a terminal: input that is
# not one holds the script, so nothing is read (status -1), nothing is
# asked, and the line after the call runs as the session's own.
recorder(low = T)
invisible(.Fortran("btextz", as.single(0.98), as.single(0.5), "abcdef", 6, as.single(0)))
r <- .Fortran("bquxyz", ix = integer(1), iy = integer(1), status = integer(1))
0.5 -0.25
unlist(r)
1 + 1
