# Without a terminal a device that has no pointer reads no positions:
# locator gives NULL, rdpen and identify find none, and the script's next
# lines stay the script's.
postscript(tempfile("nopointer"))
plot(1:10)
locator(2)
length(rdpen(3)$x)
identify(1:3, 1:3, n = 2)
cat("the next line\n")
