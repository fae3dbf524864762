# example() runs a page's example in a scratch database before the working
# chapter: the user's objects of the names the example assigns are seen
# but never replaced, the example's own functions see its objects, and the
# scratch database is gone when the run ends, also after an error.
fit <- "the user's fit"
d <- "the user's d"
x <- "the user's x"
before <- search()
example(lm)
fit
d
x
exists("fit2")
identical(search(), before)
# An error inside the example (here from the user's own coef) ends the run
# and still removes the scratch database.
coef <- function(object, ...) stop("the user's coef fails")
r <- try(example(lm, echo = F), silent = T)
inherits(r, "Error")
identical(search(), before)
rm(coef)
exists("fit2")
fit
