# A call that is an operand of an arithmetic or comparison operator and
# whose value is one plain number: the operator gets that number, and
# everything else about the call stays as for any call: return(), on.exit
# expressions, warnings, attributes, modes, NA, bindings the call made.
noisy <- function(v) { cat("evaluated", v, "\n"); v }
options(warn = 1)

# return() in the operand call, at the top of its body or in a branch.
early <- function(n) { if (n < 2) return(n); early(n - 1) + early(n - 2) }
twice <- function(x) { return(x * 2); 99 }
branch <- function(n) if (n < 2) return(n + 100) else n
late <- function() c(return(3), 5)
c(early(10), 1 + twice(3), branch(1) - branch(5), twice(2) > 3, 1 + late())

# on.exit: it runs once the value is had, and before the operator.
loud <- function(x) { on.exit(cat("leaving", x, "\n")); x * 2 }
mark <- function(x) { on.exit(assign("marked", x + 1, frame = 1)); x }
print(c(loud(1) + loud(2), mark(3) * 2, marked))

# A warning in the body; a result with a warning of its own.
warned <- function(x) { warning("careful"); x }
one <- as.integer(1)
big <- as.integer(2147483647)
over <- function(x) x + one
c(1 + warned(2), over(big) + 1, 1 + over(big))

# Values that are no plain number: names, dimensions, a class, a vector.
named <- function(x) c(a = x)
shaped <- function(x) array(x, 1)
classed <- function(x) structure(x, class = "tagged")
long <- function(x) c(x, x)
1 + named(2)
named(1) + named(2)
shaped(3) * 2
unclass(classed(2) + 1)
long(3) - 1

# Integers, logicals, doubles and NA as they come.
int <- function(x) x + one
lgl <- function(x) x > 1
na <- function(x) x
list(int(one) + int(one), mode(int(one) * int(one)), lgl(2) + lgl(3), lgl(0) | lgl(2),
    na(NA) + 1, na(as.integer(NA)) + one, 1 / na(0), na(0) / na(0))

# A recursion whose levels take both roads: some values with names, some
# from a return(), some leaving through an on.exit.
mix <- function(n) {
    if (n < 2) return(n)
    if (n == 4) on.exit(cat("four\n"))
    v <- mix(n - 1) + mix(n - 2)
    if (n == 6) names(v) <- "six"
    v
}
mix(8)
fib <- function(n) if (n < 2) n else fib(n - 1) + fib(n - 2)
c(fib(12), fib(1) + fib(0))
# The same with the storage checks on, and a call that turns them on.
options(check = T)
c(fib(8), mix(5))
options(check = F)
checking <- function(x) { options(check = T); x }
print(1 + checking(2))
options(check = F)

# Bindings the call made or shares stay whole after its frame is gone.
y <- 5
held <- 0
keep <- function(x) { assign("held", x, frame = 1); x }
upper <- function(x) { s <- 0; s <<- x; x }
free <- function() y
s <- 0
print(c(keep(4) + keep(7), held, upper(3) * 2, s, free() + free(), y))

# Arguments forced as the call forces them, operands left then right.
first <- function(a, b) a
first(noisy(1), noisy(2)) + noisy(3)
if (first(noisy(4)) > noisy(3)) "greater" else "not"

# A body that is itself a call hands on what that call gives, through
# frames with and without an on.exit.
inner <- function(y) y * 2
leaving <- function(y) { on.exit(cat("inner left\n")); y * 2 }
pass <- function(x) inner(x)
passLeaving <- function(x) leaving(x)
passNamed <- function(x) named(x)
list(pass(3) + 1, passLeaving(3) + 1, passNamed(3) + 1, pass(pass(2)) - pass(1))

# What the frame sees, and calls that are no plain function call.
where <- function(x) { print(sys.call()); x }
print(where(1) + where(2))
gen <- function(x) UseMethod("gen")
gen.default <- function(x) x * 2
c(gen(3) + 1, (function(x) x - 1)(5) * 2, abs(-2) + 1)
