# mstree as users call it: points on a line given as an integer vector, a
# star around a centre in the plane (each edge keeps its length in the
# layout), and the mistakes: one point, missing values.
mstree(as.integer(c(0, 1, 3)))
x <- cbind(c(0, 1, -1, 0, 0), c(0, 0, 0, 2, 0.5))
t <- mstree(x)
t$mst
t$order
# edge lengths in the layout against the true ones
true <- sqrt(apply((x[1:4, ] - x[t$mst, ])^2, 1, sum))
plane <- sqrt((t$x[1:4] - t$x[t$mst])^2 + (t$y[1:4] - t$y[t$mst])^2)
max(abs(true - plane)) < 1e-6
names(mstree(x, plane = F))
r <- try(mstree(matrix(1:3, 1)))
r <- try(mstree(c(1, NA, 3)))
