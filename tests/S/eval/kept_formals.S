# Frames of one depth reuse the formals table of the function the previous
# frame ran: locals entered by one call are not seen by the next, and a
# function made anew, perhaps at the same place, has its own formals.

locals <- function(x, make) { if (make) { y <- x * 2; z <- y + 1 }; names(sys.frame()) }
locals(1, T)
locals(2, F)
locals(3, T)
dropped <- function(x) { w <- x; remove("w", frame = sys.nframe()); v <- x + 1; names(sys.frame()) }
print(dropped(1))
print(dropped(2))
by.name <- function(k) {
    fn <- if (k %% 2 == 0) function(b, a = 0) b * 10 + a else function(a, b = 0) a + 1 + b
    if (k %% 2 == 0) fn(b = k) else fn(a = k)
}
r <- numeric(6)
for (k in 1:6) r[k] <- by.name(k)
r
count <- function(a, b) { if (missing(b)) nargs() else a + b }
c(count(1), count(1, 2), count(b = 3, a = 4), count(5))

# The positional road of a kept table still gives arguments to a "..."
# formal, wherever it stands.
dots.first <- function(..., x = 0) nargs() * 10 + x
dots.last <- function(x, ...) nargs() * 10 + x
r <- numeric(6)
for (k in 1:3) r[k] <- dots.first(k, 5)
for (k in 1:3) r[k + 3] <- dots.last(k, 5)
r
