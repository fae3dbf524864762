# Warnings printed at once name the call the user typed, not the inner
# .Internal call of the library function that gave them; inside a function
# the call is that function's own.
options(warn = 1)
log(-1)
f <- function(y) log(y)
f(-1)
