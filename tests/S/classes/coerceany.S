setClass("pt", representation(x = "numeric", y = "numeric"))
p <- .Call("s_coerce_any", NULL, new("pt"), F)
class(p)
p@x
.Call("s_coerce_any", 1:3, 2.5, F)
q <- .Call("s_coerce_any", list(y = 2, x = 1), new("pt"), F)
q@x
q@y
setClass("A", representation(a = "numeric"))
setClass("M", representation(m = "numeric"))
setClass("T", representation(t = "numeric"))
setAs("A", "M", function(object) new("M", m = object@a * 10))
setAs("M", "T", function(object) new("T", t = object@m + 1))
r <- .Call("s_coerce_any", new("A", a = 2), new("T"), F)
class(r)
r@t
