# Compiled code from S: calls of C and Fortran routines by name, the
# libraries that hold them, and the symbols the routines are known by.

# Calls the C routine NAME with pointers to the data of the arguments and
# returns the arguments as the routine left them.  Arguments are copied
# first when shared (COPY= says per argument); NAOK= allows missing values,
# specialsok= NaN and infinite values (Inf: infinite values only).
.C <- function(NAME, ..., NAOK = F, specialsok = F, COPY = logical(0), CLASSES = character(0))
	.Internal(.C(NAME, ..., NAOK, specialsok, COPY, CLASSES), "S_interface", T, 2)

# As .C, for a Fortran routine: the symbol is the name with "_" appended and
# a character argument passes its first string and that string's length.
.Fortran <- function(NAME, ..., NAOK = F, specialsok = F, COPY = logical(0), CLASSES = character(0))
	.Internal(.Fortran(NAME, ..., NAOK, specialsok, COPY, CLASSES), "S_interface", T, 1)

# Opens the libraries of the files named (running the initializer routine
# when one is named) so that their routines can be called; the file names.
dyn.load <- function(names, initializer = "*")
	invisible(.Internal(dyn.load(names, initializer), "S_dynload", T, 0))

# Closes the libraries opened from the files named.
dyn.unload <- function(names)
	invisible(.Internal(dyn.unload(names), "S_dynload", T, 1))

# Whether a routine of this symbol can be called (the name as given, then
# with the Fortran decoration); library names a library to look in only.
is.loaded <- function(symbol, library = character(0))
	.Internal(is.loaded(symbol, library), "S_dynload", T, 2) != 0

# The symbols of C and Fortran routines of these names.
symbol.C <- function(name)
	as.character(name)
symbol.For <- function(name)
	paste(as.character(name), "_", sep = "")
