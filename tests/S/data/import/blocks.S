# Reading in blocks through a handle, the handle's information, closing;
# keep and drop lists; row filters with _rownum, text and number tests and
# the sampling words.
n <- 250
writeLines(c("i,x,g", paste(1:n, (1:n) / 4, c("a", "b", "c", "d", "e")[(0:(n - 1)) %% 5 + 1], sep = ",")),
	"rows.csv")
h <- openData("rows.csv", rowsToRead = 100)
names(h)
h$openType
getDataInfo(h)
sizes <- integer(0)
firsts <- integer(0)
repeat {
	b <- readNextDataRows(h)
	if(length(b) == 0) break
	sizes <- c(sizes, nrow(b))
	firsts <- c(firsts, b$i[1])
}
sizes
firsts
b
closeData(h)
closeData(h)
r <- try(getDataInfo(h))
# Factor codes stay those of the first block; levels keep first-seen order.
writeLines(c("f", "b", "a", "b", "c", "a"), "lev.csv")
h <- openData("lev.csv", rowsToRead = 2, sortFactorLevels = T)
b1 <- readNextDataRows(h)
b2 <- readNextDataRows(h)
b3 <- readNextDataRows(h)
levels(b3$f)
as.integer(b3$f)
closeData(h)
levels(importData("lev.csv", sortFactorLevels = T)$f)
# Many handles; closing all at once.
hs <- list()
for(k in 1:5) hs[[k]] <- openData("rows.csv", rowsToRead = 10)
length(getDataConnections())
closeData(all = T)
length(getDataConnections())
closeData(hs[[1]])
# Keep and drop by name and number.
names(importData("rows.csv", keep = c("g", "i")))
names(importData("rows.csv", drop = "x"))
names(importData("rows.csv", drop = 2))
names(importData("rows.csv", keep = c(1, 3)))
names(importData("rows.csv", keep = "i i"))
r <- try(importData("rows.csv", keep = "nosuch"))
writeLines("x g", "names.txt")
names(importData("rows.csv", keep = paste("@", getwd(), "/names.txt", sep = "")))
# Filters.
importData("rows.csv", filter = "_rownum >= 248")
nrow(importData("rows.csv", filter = "g == 'a' & x > 50"))
importData("rows.csv", filter = "(i <= 2 | i = 250) and not g = \"e\"", stringsAsFactors = F)
nrow(importData("rows.csv", filter = "samp_fixed(25, 250)"))
nrow(importData("rows.csv", filter = "samp.fixed(10, 250) & i > 0"))
d <- diff(importData("rows.csv", filter = "samp_syst(50)")$i)
d
s1 <- importData("rows.csv", filter = "samp.rand(0.1)")$i
s2 <- importData("rows.csv", filter = "samp_rand(0.1)")$i
all(s1 == s2)
length(s1) > 5 && length(s1) < 50
r <- try(importData("rows.csv", filter = "nosuch > 1"))
r <- try(importData("rows.csv", filter = "i >"))
r <- try(importData("rows.csv", filter = "samp_rand(2)"))
r <- try(openData("rows.csv", rowsToRead = 0))
# A handle kept after closing stays invalid when its slot is taken again;
# a reading handle is refused by the writer.
h1 <- openData("rows.csv", rowsToRead = 10)
closeData(h1)
h2 <- openData("rows.csv", rowsToRead = 10)
readNextDataRows(h1)
nrow(readNextDataRows(h2))
r <- try(writeNextDataRows(h2, data.frame(a = 1)))
closeData(h2)
