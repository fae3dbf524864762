# Searches of the engine's own regular expressions over long strings:
# without a match they end at once, and patterns that used to backtrack
# through every way of cutting a run give their answer.
x <- paste(rep("a", 200000), collapse = "")
regexpr("a*b", x)
r <- regexpr("a*b", paste(x, "b", sep = ""))
c(r, attr(r, "match.length"))
grep("a+y", c(x, "aay", x))
nchar(gsub("a*b", "", c(x, paste(x, "b", x, sep = ""))))
forty <- paste(rep("a", 40), collapse = "")
r <- regexpr("\\(a*\\)*b", c(forty, paste(forty, "b", sep = ""), "xab"))
c(r, attr(r, "match.length"))
sub("\\(a\\|aa\\)*c", "X", c(paste(forty, forty, sep = ""), paste("z", forty, "c", sep = "")))
