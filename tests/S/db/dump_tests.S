# data.dump's test is called with each object as its one unnamed argument,
# so a function of any one argument chooses what is written (in frame 1
# and, typed line by line, from the working chapter).
a <- 1:3
b <- "x"
data.dump(c("a", "b"), "none.txt", test = function(x) F)
readLines("none.txt")
data.dump(c("a", "b"), "numbers.txt", test = function(object) is.numeric(object))
readLines("numbers.txt")
