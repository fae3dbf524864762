# Look-ups kept between calls (functions by name, the operators) answer as
# a fresh look-up would after every change made mid-task: a function made
# generic part way down its own recursion, methods set after the look-up
# found none, an operator defined in the loop's frame or in frame 1 while
# the loop runs, databases attached and detached in front of a function.
# Warnings come at the end of their task: the end of the file in one
# batch, after their line when typed (hence lookup_changes.piped.out).
g <- function(n) if (n < 1) 0 else { if (n == 3) { assign("g", function(n) standardGeneric("g"), frame = 1); setGeneric("g"); setMethod("g", "numeric", function(n) -100) }; 1 + g(n - 1) }
r <- g(5)
r
sq <- function(x) x * x
twice <- function(x) { r <- sq(x); setGeneric("sq"); setMethod("sq", "character", function(x) paste(x, x)); c(r, sq("ab"), sq(3)) }
r <- twice(2)
r
upto <- function(n) { i <- 0; while (i < n) i <- i + 1; i }
local.lt <- function(n) { i <- 0; while (i < n) { i <- i + 1; if (i == 3) "<" <- function(e1, e2) FALSE }; i }
local.lt(10)
task.lt <- function(n) { i <- 0; while (i < n) { i <- i + 1; if (i == 3) assign("<", function(e1, e2) FALSE, frame = 1) }; remove("<", frame = 1); i }
r <- task.lt(10)
r
upto(4)
local.plus <- function(n) if (n < 2) n else { if (n == 3) "+" <- function(e1, e2) 100; local.plus(n - 1) + local.plus(n - 2) }
local.plus(5)
attach(NULL, pos = 2, name = "first")
assign("hop", function(x) "first", where = "first")
hops <- function() { r <- character(0); for (k in 1:3) { r <- c(r, hop(k)); if (k == 1) { attach(NULL, pos = 2, name = "second"); assign("hop", function(x) "second", where = "second") }; if (k == 2) detach("second") }; r }
r <- hops()
r
detach("first")
exists("hop")
hh <- function(x) "global"
shadow <- function() { r <- character(0); for (k in 1:3) { r <- c(r, hh(k)); if (k == 1) hh <- function(x) "local"; if (k == 2) hh <- 5 }; r }
shadow()
