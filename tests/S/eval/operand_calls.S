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
# Operands that make new locals: the frame's names grow between operands.
newLocals <- function() { s <- (a1 <- 1) + (a2 <- 2)
    s <- s + ((a3 <- 3) + (a4 <- 4)) + ((a5 <- 5) + a5) + ((a6 <- 6) + (a7 <- 7)) +
        ((a8 <- 8) + a8) + ((a9 <- 9) + (a10 <- 10)) + ((a11 <- 11) + a11) +
        ((a12 <- 12) + (a13 <- 13)) + ((a14 <- 14) + a14) + ((a15 <- 15) + (a16 <- 16)) +
        ((a17 <- 17) + a17) + ((a18 <- 18) + a18) + ((a19 <- 19) + (a20 <- 20)) + ((a21 <- 21) + a21)
    c(s, a21) }
newLocals()
rebind <- function() { x <- 1; c(x + (x <- 10), x, (x <- 2) * x) }
rebind()
# An error in the second operand after the first was evaluated.
r <- try(noisy(1) + stop("no second operand"))
r <- try(noisy(c(1, 2)) + stop("no second operand"))
r <- try((1 + 1) * noisy("a"))
after <- function() { a <- 3; b <- try(a * stop("bad")); a * 2 }
after()
# length() as an operand or alone: its argument evaluated once; a user's
# own length, local or in frame 1, and a class's method still win.
lens <- function(l) c(length(l) + 1, length(noisy(1:3)) * 2, length(NULL),
    length(list(1, 2)) - 1, length("a"))
lens(list(1, 2, 3))
mylen <- function(x) { length <- function(x) 99; length(x) + 1 }
mylen(1:3)
classed <- structure(1:3, class = "myc")
length.myc <- function(x) { cat("method\n"); 42 }
lenPlus <- function(y) length(y) + 1
c(length(classed) + 0, lenPlus(classed))
dots <- function(...) length(..1) + 1
dots(1:4)
n <- length(1:7)
n
{ assign("length", function(x) 5, frame = 1); r <- c(lenPlus(1:3), length(1:2)); remove("length", frame = 1); print(r) }
lenPlus(1:3)
# An operand that redefines the operator: the operator was found before the
# operands ran; the next call finds the new one.
{ makeOp <- function() { assign("+", function(e1, e2) "user's", frame = 1); 1 }
  r <- c(makeOp() + 2, 1 + 2); remove("+", frame = 1); print(r) }
1 + 2
