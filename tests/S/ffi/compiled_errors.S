# An error that compiled code raises carries its text: the report shows it
# once, and the "Error" object of try holds it, both for a routine that
# aborts with an "Error: " line and for an old-S command that refuses its
# arguments.
r <- try(.Fortran("cvm8", as.double(1:3), as.double(rep(1, 5)), as.integer(3), as.integer(5),
	as.integer(1), as.integer(1), y = double(3)))
cat(r, "\n")
r <- try(chb(eff = 2))
cat(r, "\n")
r <- try(hclust(dist(c(0, 1, 3)), "co"))
cat(r, "\n")
