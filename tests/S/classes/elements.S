# Elements by position and by element name: growing with NA, the change of
# mode, structures with names, and deleting by name.
x <- 1:3
el(x, 2)
el(x, 7)
el(x, 5) <- 1
x
y <- 1:3
el(y, 2) <- "a"
y
l <- list(a = 1, b = "u")
el(l, 2)
el(l, 3) <- T
length(l)
elNamed(l, "b")
elNamed(l, "zz")
elNamed(l, "a") <- 10
l$a
elNamed(l, "c") <- 3:4
names(l)
l$c
names(deleteElNamed(l, "a"))
v <- c(p = 1, q = 2)
elNamed(v, "q")
w <- numeric(0)
elNamed(w, "w") <- 5
w
elNamed(v, "r") <- 3
v
deleteElNamed(v, "p")
el(v, 4) <- 9
v
