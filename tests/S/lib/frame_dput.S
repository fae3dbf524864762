# dput writes a data frame or a factor so that dget gives back the same
# object: class, levels, row names and the factors among the columns.
d <- data.frame(x = c(1.5, 2), g = c("lo", "hi"), row.names = c("r1", "r2"))
file <- tempfile("frame")
dput(d, file)
back <- dget(file)
class(back)
back
is.factor(back$g)
levels(back$g)
row.names(back)
all.equal(back, d)
f <- factor(c("lo", "hi", "lo"))
dput(f)
f2 <- eval(parse(text = deparse(f)))
f2
class(f2)
o <- ordered(c("s", "m", "l"), levels = c("s", "m", "l"))
dput(o, file)
dget(file)
l <- list(a = f, b = 1:2)
dput(l, file)
is.factor(dget(file)$a)
