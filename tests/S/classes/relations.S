# Class definitions stored as meta-objects of the working chapter are read
# on first use: a chain of contains gives the is-relations along it, a FALSE
# entry blocks one, and objects are tested against them.
define <- function(name, contains = list(), virtual = F)
{
	meta.name <- paste("C#", name, sep = "")
	rep <- list(character(0), contains, virtual, NULL, NULL, T, character(0), character(0))
	.Internal(assign(meta.name, rep, 1, 1), "S_put", T, 0)
	invisible()
}
define("RelA", list(RelB = T))
define("RelB", list(RelK = T, RelNot = F))
define("RelK")
define("RelNot")
define("RelC", list(RelNot = F, RelB = T))
.Call("S_c_is", "RelA", "RelK", F)
.Call("S_c_is", "RelK", "RelA", F)
.Call("S_c_is", "RelA", "RelNot", F)
.Call("S_c_is", "RelC", "RelK", F)
.Call("S_c_is", "RelC", "RelNot", F)
.Call("s_c_from_classes", "RelK")
.Call("S_c_isObject", 1.5, "numeric")
.Call("S_c_isObject", 1.5, "RelK")
