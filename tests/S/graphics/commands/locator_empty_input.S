# A device without a pointer asks for each position on the console ("x,y: "
# on standard error) and reads it from standard input.  A batch run's input
# here is empty: locator gives NULL, rdpen and identify find none, and the
# script goes on.  Typed answers: typed_positions.stdin, on a terminal and
# piped.
postscript(tempfile("nopointer"))
plot(1:10)
locator(2)
length(rdpen(3)$x)
identify(1:3, 1:3, n = 2)
cat("the next line\n")
