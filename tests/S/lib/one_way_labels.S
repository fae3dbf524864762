# Labels of one-way tables and arrays, kept by subsets and sorts.
tt <- table(c("x", "y", "x", "z", "x"))
names(tt)
as.vector(tt[["x"]])
tt["y"]
rev(sort(tt))
sort(tt)
sort(c(b = 2, a = 1))
sort(c(b = "q", a = "p"))
rev(c(b = 2, a = 1))
a <- array(1:3, 3, list(c("p", "q", "r")))
names(a)
a[2:3]
as.vector(a[["q"]])
sort(array(c(3, 1, 2), 3, list(c("p", "q", "r"))))
array(c("u", "t"), 2, list(c("m", "n")))[2]
array(c(T, F), 2, list(c("m", "n")))[1]
