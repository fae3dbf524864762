# "string" objects: one text buffer and an offset per string; with a
# string table equal strings share one copy of their text.
x <- string(c("a", "b", "a"))
x@offsets
length(x@text)
# length counts the strings; length<- pads with missing strings or cuts.
length(x)
length(x) <- 5
x@offsets
length(x) <- 2
x@offsets
x <- string(c("a", "b", "a"))
y <- string(c("a", "b", "a"), table = F)
y@offsets
length(y@text)
# The table starts with 17 slots and grows to 37 when the tenth string
# would pass half the slots (9 entries: 9 * 8 / 4 > 17).
string(letters[1:9])@stringTable[1:3]
string(letters[1:10])@stringTable[1:3]
s <- string(letters)
s@stringTable[2]
all(match(letters, s) == 1:26)
# Missing values, and the text that also means missing.
m <- string(c("a", "n/a", "<NA>", "n/a"), na = "n/a")
m@offsets
as.character(m)
is.string(m)
is.string(letters)
as.string(1:3)@offsets
# Subsets share the text; replacements enter new strings once.
z <- string(c("one", "two", "three", "two"))
z[c(4, 1)]
z[-1]@text == z@text
z[2:3] <- c("four", "four")
z
z@offsets
length(z@text)
# Comparisons work on the strings, with a "string" object on either side
# (a missing string as a missing character value); no arithmetic.
z == "four"
"one" != z
z < z[c(2, 1, 4, 3)]
string(c("a", "n/a"), na = "n/a") == "a"
r <- try(z + 1)
# match, unique and duplicated work on the strings.
match(c("two", "one", "six"), z)
match(z, c("four", "one"))
duplicated(z)
unique(z)
# Levels: standard levels, given levels, codes and level strings.
f <- string(c("b", "a", "b", "c"))
levels(f)
levels(f) <- T
levels(f)
levelsIndex(f)
levels(f) <- c("b", "c", "a")
levelsIndex(f)
levels(f)
f[5] <- "d"
levels(f)
levelsIndex(f, T)
levels(f) <- 3
levelsIndex(f)
# Standard levels are the distinct strings, sorted, without NA.
h <- string(c("pear", NA, "apple", "pear", "fig", NA))
levels(h) <- T
levels(h)
levelsIndex(h)
levelsIndex(string(c("kiwi", NA, "date", "kiwi")))
# standardLevels gives them too, for a "string" object or what as.string
# takes: sorted by their bytes, each once, an empty string and the text "NA"
# among them, the missing ones and the strings given as na left out.
fruit <- c("pear", NA, "", "fig", "pear", "\303\251clair", "", "Zebra", "apple", NA, "\303\251clair", "NA")
standardLevels(fruit)
sf <- string(fruit)
levels(sf) <- T
identical(standardLevels(sf), as.character(levels(sf)))
identical(standardLevels(string(fruit, table = F)), standardLevels(fruit))
standardLevels(string(c("b", "-", "a", "-"), na = "-"))
standardLevels(factor(c("lo", NA, "hi", "lo")))
standardLevels(c(NA, NA))
# A factor as a "string" object: its codes become the offsets of its levels.
g <- factorToString(factor(c("y", "x", "y")))
g
g@offsets
levelsIndex(g)
# unlist of "string" objects gives a "string" object, with a table when
# one of them had one.
u <- unlist(list(string(c("p", "q")), "p"))
is.string(u)
u@offsets
# Regular-expression subscripts select the elements whose strings match.
r <- regularExpression("^a")
w <- c("apple", "banana", "avocado")
w[r]
w[r] <- "A"
w
v <- string(c("ab", "b", "cab", "ab"))
v[regularExpression("^c|^b")]
v[regularExpression("^a")] <- "z"
v
# A small subset of a large tabled object gets a compacted text of its
# own; with levels the text stays, since the level keys point into it.
t <- string(paste("w", 1:150))
t@stringTable[2:3]
length(t@text)
length(t[1:5]@text)
t[1:5]
levels(t) <- T
length(t[1:5]@text)
levelsIndex(t[c(1, 150)])
# As numbers: the strings, or the level codes when there are levels.
n <- string(c("3", "1", "3"))
as.numeric(n)
levels(n) <- c("3", "1")
as.numeric(n)
# Levels given when the object is made; level strings absent from the data
# are appended to the text; matching by level.
s2 <- string(c("b", "a"), levels = c("z", "a", "b"))
levelsIndex(s2)
levels(s2)
levels(s2)@offsets
.Call("s_match_char_string", c("a", "b", "q"), s2, 0, NULL)
s2[3] <- "z"
levelsIndex(s2)
