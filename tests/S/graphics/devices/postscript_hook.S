# The hook of the PostScript device asks on the console: the type and the
# values shown, then a prompt for each result; at the end of the input no
# number is read and every result keeps its value.  (Last in the file:
# typed, nothing follows to be read.)
f <- tempfile("pshook")
postscript(f)
.Hook(3, c(1.5, 2), c(7, 8))
