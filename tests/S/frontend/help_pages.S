# The compiled help pages: a topic's file name, its page and example, close
# names for a topic without a page, and the look-ups on the search list.
.help.file.name(c("mean")); .help.file.name("names<-"); .help.file.name("%in%")
.help.file.name("[.factor"); .help.file.name(".First"); .help.file.name("/")
help(apropos)
help("aprops")
help(hepl)
?exampel
help("zzzzz9")
.edit.distance("kitten", "sitting"); .edit.distance("form", "from"); .edit.distance("", "abc")
example(args)
example("no.such.topic")
# Functions by a pattern, and the chapters that hold a name.
apropos("^apropo")
apropos("^var$", where = T)
find(find)
mean <- function(x, ...) "mine"
find("mean")
find(mean, numeric = T)
find("mean", mode = "numeric")
remove("mean")
find("no.such.object")
# args prints the header of every kind of function.
args(lm)
args("+")
args("[")
args(function(a, b = c(1, 2)) NULL)
args(function() NULL)
args("names<-")
args(print)
# A pattern that is not a string.
cat(try(apropos(1), silent = T))
