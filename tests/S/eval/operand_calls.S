# Operators whose operands are calls: each operand is evaluated once, left
# then right, only after the operator is known, whatever the values turn
# out to be (scalars, vectors, a warning to give).
noisy <- function(v) { cat("evaluated", v, "\n"); v }
both <- function() list(noisy(1) + noisy(2), noisy(3) < noisy(2.5),
    noisy(c(1, 2)) * noisy(3), noisy(4) - noisy(c(10, 20)),
    noisy(2147483647) + noisy(1), noisy(NA) > noisy(1))
options(warn = 1)
both()
noisy(5) / noisy(2)
# A fresh operand value is let go at once: the second operand's work (a
# loop, a vector) must not see or reuse it.
twice <- function(x) (x * 2) + { s <- 0; for (i in 1:200) s <- s + i; s }
twice(3)
mixed <- function(x) (x + 0.5) * c(x, 10)
mixed(3)
nested <- function(n) if (n < 2) n else nested(n - 1) + nested(n - 2)
nested(15)
rebind <- function() { x <- 1; c(x + (x <- 10), x, (x <- 2) * x) }
rebind()
# An error in the second operand after the first was evaluated.
r <- try(noisy(1) + stop("no second operand"))
r <- try(noisy(c(1, 2)) + stop("no second operand"))
r <- try((1 + 1) * noisy("a"))
after <- function() { a <- 3; b <- try(a * stop("bad")); a * 2 }
after()
# An operand that redefines the operator: the operator was found before the
# operands ran; the next call finds the new one (frame 1 keeps it to the end of the task).
{ makeOp <- function() { assign("+", function(e1, e2) "user's", frame = 1); 1 }
  print(makeOp() + 2); print(1 + 2) }
