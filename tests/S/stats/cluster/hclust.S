# hclust, cutree and subtree: four points on a line (single linkage),
# similarities, a square matrix whose lower triangle counts, and the
# mistakes the command reports.
h <- hclust(dist(c(0, 1, 3, 7)), "conn")
h
cutree(h, k = 2)
cutree(h, h = 2.5)
subtree(h, c(1, 2))
hclust(sim = matrix(c(1, .9, .1, .9, 1, .2, .1, .2, 1), 3))
r <- try(hclust(dist(c(0, 1, 3)), "co"))
r <- try(hclust(matrix(1:6, 2)))
r <- try(hclust(dist(c(0, 1, 3)), "comp", 3))
r <- try(hclust(dist(c(0, 1, 3)), si = diag(3)))
r <- try(hclust(dist(1)))
hclust(matrix(c(0, 1, 3, 1, 0, 2, 3, 2, 0), 3), "average")
r <- try(cutree(h, k = 5))
r <- try(subtree(h, c(2, 2)))
r <- try(subtree(h, 9))
r <- try(cutree(list(merge = 1:3, height = 1, order = 1:2)))
# what merging could not survive is refused before it starts
r <- try(hclust(structure(c(1, 2), Size = 3)))
r <- try(hclust(matrix(c(0, 1e39, 1e39, 0), 2)))
r <- try(hclust(matrix(c(0, Inf, Inf, 0), 2)))
