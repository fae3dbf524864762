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
# The internal form without arguments takes back the last addition of its
# caller's frame; sys.on.exit() hands copies, so printing them leaves the
# frame's own expression to run.
pop <- function() .Internal(on.exit(), "S_dummy", F, 20)
shown <- function() {
	on.exit(cat("A\n"))
	on.exit(cat("B\n"), add = T)
	pop()
	print(sys.on.exit()[[sys.nframe()]])
	print(sys.on.exit()[[sys.nframe()]])
	"shown"
}
shown()
