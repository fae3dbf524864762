# The user's own function named show is the one the user's calls of show
# reach (in frame 1 and, typed line by line, in the working chapter), while
# the top level still shows values through the library's show, its methods
# and source(auto.print = T) included.
setClass("Temp", representation(deg = "numeric"))
setMethod("show", "Temp", function(object) cat(object@deg, "degrees\n"))
show <- function(v) "mine"
show(1)
1:3
new("Temp", deg = 20)
invisible(writeStringToFile("shown.S", "2:4\nshow(2)\n"))
source("shown.S", auto.print = T)
rm(show)
show(1)
