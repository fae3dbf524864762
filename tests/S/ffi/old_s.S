# Old-S commands through the parser's rewrite of .S calls: arguments
# converted into a directory, results back as S objects, chaining, error
# returns with the command's own report, and the clean-up call after an
# abort.  testcmd's first argument chooses what the test command does.
dyn.load(paste(getenv("S_HOME"), "/../tests/ffi_libs/kelbtest_olds.so", sep = ""))
testcmd <- function(...) .S(testcmd(...))
op <- function(i) as.integer(i)
testcmd(op(1), 5:7)
testcmd(op(2), 5:7, c(1.5, 2))
testcmd(op(3), as.double(1:6))
testcmd(op(1), matrix(as.double(1:4), 2))
testcmd(op(1), list(a = op(1), b = c("x", "")))
# Double NA, NaN and infinities arrive as the single-precision NA.
testcmd(op(1), c(NA, NaN, Inf, -Inf, 0.5))
testcmd(op(1), c(T, NA, F))
length(testcmd(op(6)))
testcmd(op(7))
# A chain to a command without a routine: nothing is left to clean up.
r <- try(testcmd(op(19)))
testcmd(op(8), as.double(1:6))
testcmd(op(11), xli = 3)
testcmd(op(11), 4)
testcmd(op(0))
r <- try(testcmd(op(4)))
r <- try(testcmd(op(5)))
r <- try(testcmd(op(1), numeric(0)))
r <- try(testcmd(op(1), 1i))
r <- try(testcmd(op(9), "a"))
r <- try(testcmd(op(10)))
r <- try(testcmd(op(11), xl = 1, xlim = 2))
r <- try(testcmd(op(11), xl = 1))
nocmd <- function(...) .S(nocmd(...))
r <- try(nocmd(1))
# Objects read by name; writing them and the old seed routines are refused.
# Warnings at once, so that both ways of running print them in place.
options(warn = 1)
zz <- 1:3
testcmd(op(12), "zz")
testcmd(op(12), ".Random.seed")
r <- try(testcmd(op(12), "nosuch"))
testcmd(op(13), "zz")
testcmd(op(13), "Random.seed")
r <- try(testcmd(op(15)))
testcmd(op(14), 1:2)
options(warn = 0)
# An argument forced while it is read by name: its error does not re-call
# the command.
byname <- function(o, n, lazy) .S(testcmd(o, n))
byname(op(12), "lazy", 4:5)
r <- try(byname(op(12), "lazy", stop("boom")))
# Time series, missing values left out and sorted with the order, modes.
tsp(testcmd(op(16), 1:10))
testcmd(op(17), c(3, NA, 1, 2))
testcmd(op(18), 1:3)
testcmd(op(18), list(a = 1, b = op(2)))
# A named vector passes its data; other classes with slots are refused.
testcmd(op(1), c(a = 1, b = 2))
setClass("Pt", representation(x = "numeric", y = "numeric"))
r <- try(testcmd(op(1), new("Pt", x = 1, y = 2)))
# An empty dimnames component is left out.
testcmd(op(1), matrix(1:4, 2, dimnames = list(NULL, c("a", "b"))))
testcmd(op(1), matrix(1:4, 2, dimnames = list(c("r", "s"), c("a", "b"))))
options(check = T)
testcmd(op(1), 1:3)
