# Exit expressions: on.exit(e) replaces the frame's, add = T adds to it,
# on.exit(add = T) takes the last addition back and on.exit() removes it.
replaced <- function() { on.exit(cat("A\n")); on.exit(cat("B\n")); "replaced" }
replaced()
added <- function() { on.exit(cat("A\n")); on.exit(cat("B\n"), add = T); "added" }
added()
undone <- function() { on.exit(cat("A\n")); on.exit(cat("B\n"), add = T); on.exit(add = T); "undone" }
undone()
removed <- function() { on.exit(cat("A\n")); on.exit(cat("B\n"), add = T); on.exit(); "removed" }
removed()
