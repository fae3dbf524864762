# Matrices print in blocks of the columns that fit the width, labelled by
# their dimnames or by [i,] and [,j].
m <- 1:6
dim(m) <- c(2, 3)
m
dimnames(m) <- list(c("a", "b"), c("x", "y", "z"))
m
c2 <- c("p", "q", "r", "s")
dim(c2) <- c(2, 2)
c2
z <- numeric(0)
dim(z) <- c(0, 3)
z
w <- (1:40) * 1000.5
dim(w) <- c(2, 20)
w
