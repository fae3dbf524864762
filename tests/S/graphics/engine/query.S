# The generic text and query operations on the low-level recording device.
# A string running out of the window shows its first characters and one
# report.  The query reads its line from the session's own input: in a
# batch run standard input is empty (status -1); typed, the line after the
# call is the answer (x 0.5, y -0.25 in user units, query.piped.out) and
# the lines after it still run as the session's own.
recorder(low = T)
invisible(.Fortran("btextz", as.single(0.98), as.single(0.5), "abcdef", 6, as.single(0)))
r <- .Fortran("bquxyz", ix = integer(1), iy = integer(1), status = integer(1))
0.5 -0.25
unlist(r)
1 + 1
