# dist of matrices with no rows or no columns: no distances with Size 0, or
# rows at distance 0 (NA for the metrics that need a variable), and the
# command's own mistakes still reported.
d <- dist(matrix(0, 0, 3))
attributes(d)
storage.mode(d)
d
dist(numeric(0))
dist(data.frame(a = numeric(0)))
for(m in c("euclidean", "max", "manh", "b")) print(unclass(dist(matrix(0, 3, 0), m)))
attr(dist(matrix(1, 4, 0)), "Size")
r <- try(dist(matrix(0, 0, 3), "ma"))
r <- try(dist(matrix(0, 2, 0), foo = 1))
