# Classical scaling: points on a line come back centred (up to sign), a
# planar configuration keeps its distances, the eigenvalues are those of
# the centred Gram matrix, and the additive constant closes the triangles.
d <- abs(outer(c(0, 1, 3), c(0, 1, 3), "-"))
q <- cmdscale(d, k = 1)
round(q * sign(q[3]), 5)
p <- cbind(c(0, 3, 1, 4, 2), c(0, 0, 2, 3, 5))
D <- sqrt(outer(p[, 1], p[, 1], "-")^2 + outer(p[, 2], p[, 2], "-")^2)
r <- cmdscale(D, eig = T)
E <- sqrt(outer(r$points[, 1], r$points[, 1], "-")^2 + outer(r$points[, 2], r$points[, 2], "-")^2)
max(abs(D - E)) < 1e-4
round(r$eig, 4)
# the lower triangle by columns, as a dissimilarity object holds it
v <- structure(D[row(D) > col(D)], Size = 5)
max(abs(abs(cmdscale(v)) - abs(r$points))) < 1e-5
# d(1,3) = 3 breaks the triangle by 1
cmdscale(matrix(c(0, 1, 3, 1, 0, 1, 3, 1, 0), 3), k = 1, add = T)$ac
.Fortran("addc", as.single(matrix(0, 2, 2)), 2, c = single(1))$c
r <- try(cmdscale(matrix(1:6, 2)))
r <- try(cmdscale(D, k = 5))
