# dump writes each object as an assignment of its S text; source reads the
# file back to the same objects: a function, a named vector, strings with
# quotes and escapes, a list holding an integer matrix.
f <- function(x, y = 2) { z <- x + y; z * 2 }
v <- c(a = 1.5, b = 2, c = NA)
s <- c("it's", "say \"hi\"\n", "")
l <- list(n = 1:3, m = structure(1:4, .Dim = c(2, 2)), t = T)
dump(c("f", "v", "s", "l"), "objects.S")
readLines("objects.S")
kept <- list(f, v, s, l)
rm(f, v, s, l)
source("objects.S")
identical(list(f, v, s, l), kept)
f(1)
v
# dump to an open connection adds to it; the file name comes back.
con <- file("more.S", "w")
dump("v", con)
cat("# end\n", file = con)
close(con)
readLines("more.S")
print(dump("s", "one.S"))

# dput writes one object's text (to a file when one is named); dget
# evaluates it.  Names of a vector are kept in the text.
dput(v)
dput(list(a = "x", b = NULL, c = c(u = 1)))
dput(f, "f.txt")
readLines("f.txt")
g <- dget("f.txt")
g(3)
dput(v, "v.txt")
identical(dget("v.txt"), v)

# readLines and writeLines with file names and with connections; text that
# is not character is written as character.
writeLines(c("one", "two", "three"), "w.txt")
readLines("w.txt")
readLines("w.txt", 2)
con <- file("w.txt", "r")
readLines(con, 1)
readLines(con)
close(con)
writeLines(1:3, "n.txt")
readLines("n.txt")
con <- file("w2.txt", "w")
writeLines("a", con)
writeLines(c("b", "c"), con, sep = ";")
writeLines("", con)
close(con)
readLines("w2.txt")

# file.exists, unlink (files, an empty directory, a tree with recursive).
file.exists("v.txt", "w.txt", "nosuch", NA)
print(unlink(c("v.txt", "nosuch")))
file.exists("v.txt", "w.txt")
system("mkdir -p d/e && touch d/e/x && mkdir empty")
print(unlink(c("empty", "d")))
print(unlink("d", recursive = T))
file.exists("empty", "d")

# tempfile: fresh names, pattern then eight letters or digits, all in one
# directory of the session that only its user may enter; nothing is made.
t1 <- tempfile()
t2 <- tempfile(c("data", "data"))
where <- c(splitPath(t1)["directory"], splitPath(t2[1])["directory"], splitPath(t2[2])["directory"])
all(where == where[1])
c(t1 == t2[1], t2[1] == t2[2])
nchar(c(splitPath(t1)["name"], splitPath(t2[1])["name"]))
file.exists(t1, t2)
system(paste("stat -c %a", where[1]), intern = T)
writeLines("scratch", t1)
readLines(t1)
