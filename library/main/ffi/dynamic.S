# Compiled code from S: calls of C and Fortran routines by name, the
# libraries that hold them, and the symbols the routines are known by.

# Calls the C routine NAME with pointers to the data of the arguments and
# returns the arguments as the routine left them.  Arguments are copied
# first when shared (COPY= says per argument); NAOK= allows missing values
# and, unless specialsok= says otherwise (its default, NA, follows NAOK=),
# NaN and infinite values too;
# specialsok= alone allows NaN and infinite values (Inf: infinite values only).
.C <- function(NAME, ..., NAOK = F, specialsok = NA, COPY = NULL, CLASSES = NULL)
	.Internal(.C(NAME, ..., NAOK, specialsok, COPY, CLASSES), "S_interface", T, 2)

# As .C, for a Fortran routine: the symbol is the name with "_" appended and
# a character argument passes its first string and that string's length.
.Fortran <- function(NAME, ..., NAOK = F, specialsok = NA, COPY = NULL, CLASSES = NULL)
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

# Loads libraries and declares functions in them under S names: each element
# of symbols is a symbol (named: the S name), a character vector of symbols
# or an ordinal.  The codes: 1 loaded, 0 loaded before, -1 nothing declared
# (not kept), -2 no such file, -3 no such folder, -20 not a library.  The
# conventions are labels ("stdcall", "cdecl").
dll.load <- function(library, symbols = NULL, convention = "stdcall", quiet = 0, keep = F)
	invisible(.Internal(dll.load(library, symbols, convention, quiet, keep), "win_load", T, 0))

# Unloads libraries with their declarations.
dll.unload <- function(library)
	invisible(.C("win_unload", as.character(library), length(library), as.integer(1)))

# Removes declarations of functions.
dll.undeclare <- function(symbols)
	invisible(.C("win_unload", as.character(symbols), length(symbols), as.integer(0)))

# Whether libraries are loaded, and functions declared.
dll.is.loaded <- function(library)
	.C("win_isloaded", as.character(library), length(library), integer(length(library)))[[3]] != 0
dll.is.declared <- function(symbols)
	.C("win_issymbol", as.character(symbols), length(symbols), integer(length(symbols)))[[3]] != 0

# The functions declared for each library, and each function's declaration.
dll.loadinfo <- function(library)
	.Internal(dll.loadinfo(library), "win_loadinfo", T, 0)
dll.syminfo <- function(symbols)
	.Internal(dll.syminfo(symbols), "win_syminfo", T, 0)

# The loaded libraries, and the declared functions.
dll.loadlist <- function()
	.Call("win_loadlist")
dll.symlist <- function()
	.Call("win_symlist")
