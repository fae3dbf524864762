# The storage of a call's frame is reused by the next call of the same
# depth: values made in a frame and handed back, kept in a list or seen
# through a frame kept after its call stay as they were when their frame
# is reused, also past the depths that have a frame arena kept for them.

# Recursion to 300 frames and back, twice: each level's vector outlives
# its frame inside the caller's result.
down <- function(n) if (n == 0) list() else c(list(c(n, n * 2)), down(n - 1))
options(expressions = 5000)
a <- down(300)
b <- down(150)
c(length(a), a[[1]], a[[300]], length(b), b[[1]], b[[150]])
sum(sapply(a, sum)) == 3 * sum(1:300)

# A frame kept after its call, then many calls of the same depth.
keep <- function(x) { y <- x * 10; sys.frame() }
f1 <- keep(1:3)
for (i in 1:50) keep(i)
unlist(f1)

# Values handed back from one level each, kept while the levels are reused.
step <- function(i) c(i, i + 0.5)
kept <- lapply(1:200, step)
c(kept[[1]], kept[[200]], length(kept))

# An error deep in a recursion unwinds through the frames; the frames of
# those depths are used again afterwards.
deep <- function(n) if (n == 0) stop("bottom") else { v <- n + 1; deep(n - 1) + v }
r <- try(deep(200))
class(r)
deep2 <- function(n) if (n == 0) 0 else { v <- c(n, n); deep2(n - 1) + v[1] }
deep2(200)
unlist(f1)
