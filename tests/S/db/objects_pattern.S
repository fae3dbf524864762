# The names of a database that a regular expression matches.
abc <- 1; abd <- 2; xyz <- 3
# (a batch task writes its assignments when it ends, or now)
synchronize()
objects(pattern = "^ab")
objects(pattern = "z$")
objects(pattern = "nothing")
f <- function() { local.one <- 1; local.two <- 2; objects(frame = sys.nframe(), pattern = "two") }
f()
r <- try(objects(pattern = 1))
