# What the top level shows: values, not assignments, loops or invisible values.
x <- "hi"
x
y <- TRUE
invisible(3)
(z <- 2)
1 + 1
for(i in 1) 5
