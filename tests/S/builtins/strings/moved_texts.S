# Texts made in a call and returned through the calls above it, alone or
# inside a list, keep their values while the frames they were made in are
# reused by later calls: row numbers (written packed) and pasted texts.
low.call <- function(n) as.character(seq(length = n))
mid.call <- function(n) { r <- low.call(n); list(r = r, s = paste(r[1:3], "x", sep = "")) }
top.call <- function(n) { v <- mid.call(n); list(r = v$r, s = v$s, na = as.character(c(NA, 1:2))) }
churn <- function(k) { for(i in 1:k) z <- as.character(seq(length = 300) + i); length(z) }
v <- top.call(5000)
churn(20)
x <- v$r
c(x[1], x[2500], x[5000])
sum(as.numeric(x)) == 5000 * 5001 / 2
v$s
v$na
m <- model.frame(y ~ u, data = list(y = 1:2000, u = (1:2000) / 2))
rn <- attr(m, "row.names")
churn(20)
c(rn[1], rn[2000], length(rn))
all(rn == as.character(1:2000))
x[2] <- "changed"
c(x[1:3], v$r[2], rn[2])
