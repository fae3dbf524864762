# The wildcard match of names reads patterns and names as text: numbers
# given by the caller's variables are matched as their text and the
# variables keep their mode and values over repeated calls.
nm <- c(12, 21, 3)
for (i in 1:4) r <- .Call("dos_grep", NULL, list("1*", nm))
r
storage.mode(nm)
nm
pt <- 1:2
.Call("dos_grep", NULL, list(pt, c("1", "2", "3")))
storage.mode(pt)
pt
