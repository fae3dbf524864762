# kmeans from given centres against scikit-learn's Lloyd iteration
# (make_references.py: clusters, centres, sums of squares), from a number
# of random rows, and the mistakes.
x <- rbind(c(1, 1), c(1.5, 2), c(3, 4), c(5, 7), c(3.5, 5), c(4.5, 5), c(3.5, 4.5))
k <- kmeans(x, x[c(1, 4), ])
k
# integer data and centres
kmeans(matrix(c(1, 2, 10, 11, 0, 0, 0, 0), 4), matrix(c(1, 10, 0, 0), 2))$centers
# two groups far apart are found from any two distinct rows
y <- rbind(c(0, 0), c(1, 0), c(0, 1), c(100, 100), c(101, 100), c(100, 101))
set.seed(3)
for(i in 1:5) {
	r <- kmeans(y, 2)
	cat(sort(r$size), format(sort(r$withinss)), "\n")
}
# one centre: every point, the mean and the total sum of squares
kmeans(x, 1)$withinss
# iter.max 0: the initial assignment's sums and a warning, shown here by
# the error that follows
print(kmeans(x, x[c(1, 4), ], iter.max = 0)$size)
r <- try(kmeans(x, x[c(1, 4, 4), ] + c(0, 0, 100)))
r <- try(kmeans(x, 7))
r <- try(kmeans(x, 8))
r <- try(kmeans(rbind(x, c(NA, 1)), 2))
r <- try(kmeans(x, matrix(1:3, 1)))
r <- try(kmeans(x, 2, iter.max = -1))
