# Subscripts of a matrix: a row drops to a vector unless drop is false,
# and the linear and replacement positions follow column order.
m <- rbind(c(1, 3, 5), c(2, 4, 6))
dim(m)
m[2, ]
is.null(dim(m[2, ]))
dim(m[2, , drop = F])
m[2, , drop = F][1, 3]
m[, 2]
m[2, 3]
m[5]
m[-1, c(TRUE, FALSE, TRUE)]
m[2, 3] <- 0
m[, 3]
