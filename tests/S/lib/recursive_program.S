# A first-week recursive program: a tree of lists walked with Recall, functions
# called by name with do.call, lapply over a list of lists, and try around
# failing calls.
tree <- list(name = "root", children = list(
	list(name = "a", children = list(list(name = "a1", children = list()),
		list(name = "a2", children = list()))),
	list(name = "b", children = list())))
count.nodes <- function(node) {
	n <- 1
	for(child in node$children) n <- n + Recall(child)
	n
}
count.nodes(tree)
depth <- function(node) if(length(node$children) == 0) 1 else
	1 + max(unlist(lapply(node$children, depth)))
depth(tree)
node.names <- function(node) c(node$name, unlist(lapply(node$children, node.names)))
node.names(tree)
records <- list(list(x = 3, y = 4), list(x = 5, y = 12), list(x = 8, y = 15))
hyp <- function(x, y) sqrt(x^2 + y^2)
unlist(lapply(records, function(r) do.call("hyp", r)))
sapply(records, function(r) do.call(hyp, r))
summarise <- function(how, values) do.call(how, list(values))
unlist(lapply(c("min", "max", "sum"), summarise, values = c(7, 2, 9)))
safe.log <- function(v) {
	r <- try(log(v), silent = T)
	if(class(r) == "Error") NA else r
}
unlist(lapply(list(1, "a", 100), safe.log))
failed <- try(do.call("hyp", list(1, y = "two")), silent = T)
class(failed)
failed
fib <- function(n) if(n < 2) n else Recall(n - 1) + Recall(n - 2)
sapply(0:10, fib)
