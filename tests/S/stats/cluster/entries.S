# The compiled entries refuse arguments that do not match their declared
# signatures before they run, and the S functions refuse numbers of
# objects whose dissimilarities one vector cannot hold.
r <- try(.Fortran("kmns", double(4), 4, 1, double(1), 2, integer(4), integer(4), integer(2), double(2),
	double(2), integer(2), double(4), integer(2), integer(2), 10, double(2), integer(1)))
r <- try(.Fortran("twins", 3, 1, double(3), double(3), double(4), 0, double(1), 0, 1, 1, 1, integer(3),
	integer(3), double(3), double(1), integer(4)))
r <- try(.Fortran("pam", -1, 1, 1, double(1), double(1), 1, double(1), 0, 1, integer(1), integer(1),
	integer(1), double(1), double(1), double(1), double(1), double(1), integer(1), double(2), integer(1),
	double(5), double(4), integer(1)))
r <- try(.Fortran("daisy", 2, 1, double(2), double(1), 0, 2, "I", 1, double(2)))
r <- try(.Fortran("mona", 2, 2, "0101", integer(1), integer(2), integer(2), integer(2), integer(2)))
r <- try(pam(matrix(0, 70000, 1), 2))
r <- try(agnes(matrix(0, 65537, 1)))
r <- try(daisy(matrix(0, 65537, 1)))
