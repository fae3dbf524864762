# Components by name, by position, and the length and names of lists.
l <- list(abc = 1, xyz = 2)
l$ab
l$xyz
l2 <- list(abc = 1, abd = 2)
is.null(l2$ab)
l$ab <- 3
names(l)
l$ab
l2$ab <- 4
names(l2)
l2[["ab"]]
l$xyz <- NULL
names(l)
length(l)
v <- list(1, "a", T)
v[[5]] <- 1
length(v)
is.null(v[[4]])
v[[5]]
w <- c(1, 2)
w$z <- 3
mode(w)
length(w)
names(w)
w$z
is.null(NULL)
is.null(list())
length(NULL)
