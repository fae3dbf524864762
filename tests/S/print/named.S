# Named vectors print their names above the values in columns of one
# width, wrapped at the width option.
c(a = 1, b = 2.5, long.name = NA)
c(x = "a", y = "bcd")
c(a = T, b = F)
x <- 1:30
names(x) <- paste("n", 1:30, sep = "")
x
c(1, 2)
