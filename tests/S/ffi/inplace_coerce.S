# Loading a library by a name given as a number reads the number as text:
# the caller's variable keeps its mode, values and count over repeated
# failing loads (each load names the same missing file).
lib <- 12
for (i in 1:4) r <- try(dll.load(lib, "x", "cdecl"))
storage.mode(lib)
lib
