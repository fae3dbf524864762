# treeApply: the expression evaluated with the name bound to each node of
# the listed classes, in the caller's frame; collected into a list of the
# tree's shape (each list's own value last, the default for a node of no
# listed class), or put in the nodes' place; the tree itself unchanged.
tree <- list(1, list(2, "a"), 3)
treeApply(tree, .x * 10, "numeric")
treeApply(tree, .x * 10, "numeric", replace = T)
treeApply(tree, nchar(.x), "character", default = 0)
tree
k <- 2
treeApply(list(1, 2), .y + k, "numeric", name = ".y", replace = T)
try(treeApply(tree, .x, character(0)))
