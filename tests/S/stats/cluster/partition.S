# pam, clara and fanny as users call them.  The optimum medoids, the
# objectives and the silhouettes agree with make_references.py
# (exhaustive search, scikit-learn, scipy.optimize for fanny).
x <- rbind(c(1, 1), c(2, 1), c(1, 2), c(2, 2.5), c(8, 8), c(9, 8), c(8, 9.5), c(12, 12))
p <- pam(x, 2)
p
summary(p)
p3 <- pam(x, 3)
p3$id.med
p3$objective
silhouette(p3)
p3$isolation
# the same from dissimilarities, with the objects' labels
dimnames(x) <- list(letters[1:8], c("u", "v"))
pd <- pam(daisy(x), 2, diss = T)
pd$medoids
pd$clustering
pd$objective
# clara with one sample of all objects is pam; with smaller samples the
# medoids come from a sample, the clustering covers every object
cl <- clara(x, 2, sampsize = 8)
cl
cl$objective == as.vector(p$objective[2])
cl$clusinfo
cs <- clara(x, 2, samples = 3, sampsize = 4)
length(cs$sample)
cs$clustering
f <- fanny(x, 2)
round(f$objective["objective"], 6)
max(abs(apply(f$membership, 1, sum) - 1)) < 1e-12
f$clustering
f$coeff[1] > 1/2 && f$coeff[1] < 1
round(fanny(x, 3)$objective["objective"], 6)
# memberships as scipy.optimize finds them; the crisp clustering is pam's,
# with the same silhouettes
round(f$membership, 4)
silhouette(f)
summary(cl)
# the mistakes
r <- try(pam(x, 9))
r <- try(pam(x, 0))
r <- try(pam(x, 1.5))
r <- try(silhouette(pam(x, 1)))
r <- try(silhouette(pam(x, 8)))
r <- try(clara(x, 3, sampsize = 2))
r <- try(clara(x, 2, sampsize = 9))
# no sample is ever accepted: object 5 shares no variable with the others,
# so each sample either holds it (an undefined dissimilarity) or leaves it
# without a medoid; with all objects in one sample, only the former
r <- try(clara(rbind(c(1, NA), c(2, NA), c(3, NA), c(4, NA), c(NA, 5)), 2, sampsize = 4))
r <- try(clara(rbind(c(1, NA), c(NA, 2), c(3, 4)), 1, sampsize = 3))
r <- try(fanny(x, 1))
r <- try(fanny(x, 8))
r <- try(fanny(matrix(1, 4, 2), 2))
r <- try(pam(x, 2, metric = "max"))
r <- try(pam(matrix(1:6, 2), 2, diss = T))
