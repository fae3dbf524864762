# read.table makes the factors of text columns itself: their levels are
# the sorted distinct texts (bytes in order), NA strings give missing codes
# and are no level, an empty field is a level; a column that turns to text
# late keeps its early numbers as text.  Each column is checked against
# factor() of the texts it holds.
writeLines(c("k,v,w", "b,1,x", "B,2,NA", "a,NA,", "A,4,\"NA\"", "10,5,9", "9,6,'q r'",
	",7,x", "\" x\",8,-", "b,9,1"), "levels.csv")
d <- read.table("levels.csv", header = T, sep = ",")
levels(d$k)
as.integer(d$k)
levels(d$w)
as.integer(d$w)
texts <- read.table("levels.csv", header = T, sep = ",", as.is = T)
for(j in c(1, 3)) print(identical(d[[j]], factor(texts[[j]])))
w <- read.table("levels.csv", header = T, sep = ",", na.strings = c("-", ""))$w
levels(w)
as.integer(w)

# Many rows with few levels, and with every text its own level.
n <- 5000
writeLines(c("f g", paste(c("u", "t", "s")[1 + (1:n) %% 3], paste("r", n:1, sep = ""))), "many.txt")
m <- read.table("many.txt", header = T)
levels(m$f)
table(m$f)
g <- as.character(m$g)
c(nlevels(m$g), identical(levels(m$g), sort(g)), identical(g, paste("r", n:1, sep = "")))

# as.is keeps text by position, also under a repeated column name; an
# empty file is a frame of no columns and no rows.
writeLines(c("a a b", "x y 1", "z w 2"), "same.txt")
s <- read.table("same.txt", header = T, as.is = T)
sapply(s, class)
s[[2]]
writeLines(character(0), "none.txt")
dim(read.table("none.txt"))

# A column that turns to text below its first rows is a factor of all its
# fields; a header one field short still gives the row names as text.
writeLines(c("v w", "01 2 3", "02 x 5", "03 4 NA", "04 2 6"), "late.txt")
l <- read.table("late.txt", header = T)
row.names(l)
levels(l$v)
as.integer(l$v)
l$w
