# agnes with its five linkages against scipy's linkage (make_references.py:
# merge heights in increasing order and the agglomerative coefficient),
# diana and mona on cases worked by hand, and the mistakes.
h <- rbind(c(0, 0), c(1, 0), c(0, 3), c(5, 5), c(6, 7), c(10, 0))
a <- agnes(h)
a
summary(a)
for(m in c("average", "single", "complete", "ward", "weighted")) {
	g <- agnes(h, method = m)
	cat(m, ":", format(round(sort(g$height), 7)), " ac", format(round(g$ac, 7)), "\n")
}
agnes(daisy(h), diss = T, method = "sing")$merge
# Manhattan on 1, 2, 10: object 3 splinters first, then 1 | 2
d <- diana(c(1, 2, 10), metric = "manhattan")
d
d$dc - (8/9 + 8/9) / 3
dh <- diana(h)
max(dh$height) == max(unclass(daisy(h)))
sort(dh$order)
# mona: 4 objects, 3 binary variables, worked by hand (split on 3, then 1,
# then 2)
b <- rbind(c(0, 1, 1), c(1, 0, 1), c(0, 0, 1), c(1, 1, 0))
mona(b)
# missing values: variable 2 is filled from variable 1 (association 6),
# variable 3 from its opposite (association -3)
bm <- cbind(c(1, 1, 0, 0, 1, 0), c(1, 1, 0, 0, NA, 0), c(0, 1, NA, 1, 0, 1))
mb <- mona(bm)
mb$data
mb$order
mb$step
mb$variable
# the mistakes; all dissimilarities 0 leave no coefficient (a warning,
# which a batch task shows at the error that follows)
print(agnes(matrix(0, 3, 2))$ac)
r <- try(agnes(h, method = "centroid"))
r <- try(agnes(1))
r <- try(diana(h, metric = "binary"))
r <- try(mona(cbind(c(0, 1, 2), c(1, 0, 1))))
r <- try(mona(cbind(c(0, 1, 1), c(1, 1, 1))))
r <- try(mona(cbind(c(0, 1, NA, 1), c(1, 0, NA, 0))))
r <- try(mona(cbind(c(0, 1, NA, NA), c(1, 0, 1, 0), c(1, 1, 0, 0))))
r <- try(mona(c(0, 1)))
