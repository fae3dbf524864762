# A numeric matrix of a data frame: factor and character columns by their
# codes, logical ones as 0 and 1, the frame's row and column names.
d <- data.frame(x = c(1.5, 2, 3), f = factor(c("b", "a", "b")), s = c("u", "v", "u"), l = c(T, F, T))
m <- data.matrix(d)
m
storage.mode(m)
dimnames(data.matrix(data.frame(a = 1:2, row.names = c("r1", "r2"))))
# A matrix stays a matrix (of doubles), a list becomes a frame first.
storage.mode(data.matrix(matrix(1:4, 2)))
data.matrix(list(a = 1:2, b = c(T, F)))
r <- try(data.matrix("a"))
r <- try(data.matrix(data.frame(z = I(list(1, 2)))))
