# Patterns of the extended syntax with back-references: matches are POSIX's
# (the leftmost, then the longest), and a search whose work would grow with
# the cube of the text is refused as the engine's own syntax refuses one.
r <- regexpr("(a*)\\1\\1\\1b", c("xaaaab", "ab", "b"), extended = T)
c(r, attr(r, "match.length"))
grep("(.)\\1", c("abc", "abbc", "aa", NA), extended = T)
r <- regexpr("\\<([a-z]+) \\1\\>", c("this is is it", "no doubles"), extended = T)
c(r, attr(r, "match.length"))
long <- paste(c(rep("x", 100000), "abab"), collapse = "")
regexpr("(ab)\\1", long, extended = T)
x <- paste(rep("a", 3000), collapse = "")
r <- try(regexpr("(a*)\\1\\1\\1b", c("aab", x), extended = T))
r <- try(grep("(a*)\\1\\1\\1b", x, extended = T))
