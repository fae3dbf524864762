# Dialog objects in a console session: their checks, value prototypes,
# layout, ids and metrics work without a front end; showing one does not.
ok <- dialog.control("button", "OK", size = c(40, 14))
name <- dialog.control("editfield", "Name", "abc", size = c(80, 12))
d <- dialog.object("Example", list(ok = ok, name = name))
is.dialog(d)
is.dialog.control(ok)
is.dialog(ok)
seven <- ok[1:7]
is.dialog.control(seven)
try(is.dialog.control(seven, T))
bad <- ok
bad$size <- as.integer(c(1, 2, 3))
try(is.dialog.control(bad, T))
bad$size <- c(1.5, 2)
try(is.dialog.control(bad, T))
try(is.dialog(list(1, 2), T))
try(dialog.display(d))
# Prototypes of new values.
slider <- dialog.control("Slider", "Level", c(0, 5, 10, 1))
p <- dialog.value.prototype(c(0, 5, 10, 1), 4, 0, slider)
c(mode(p), length(p))
p <- dialog.value.prototype(2.5, 4, 3, slider)
c(mode(p), length(p))
lb <- dialog.control("listbox", "Items", list("a", as.integer(1)))
try(dialog.value.prototype(list(1, 2, 3), 4, 0, lb))
is.integer(dialog.value.prototype(as.integer(2), 4, 2, lb))
try(dialog.value.prototype(c(2.5, 3), 2, 0, NULL, "size"))
is.integer(dialog.value.prototype(c(30, 40), 2, 0, NULL))
try(dialog.value.prototype(1, 9, 0, NULL))
try(dialog.value.prototype("x", 1, 1, NULL))
# Layout: three controls without positions stack from y 6, centred.
a <- dialog.control("button", "A", size = c(40, 14))
b <- dialog.control("button", "B", size = c(60, 20))
e <- dialog.control("button", "C", size = c(20, 10))
laid <- dialog.defaults(dialog.object("Stack", list(a = a, b = b, e = e)))
laid$size
sapply(laid$controls, function(x) x$position)
sapply(laid$controls, function(x) x$id)
# Controls that all have positions: width is the right edge + 5, at least 72.
fixed <- dialog.control("button", "F", size = c(30, 10), position = c(100, 20))
dialog.defaults(dialog.object("Fixed", list(f = fixed)))$size
small <- dialog.control("button", "S", size = c(10, 10), position = c(2, 2))
dialog.defaults(dialog.object("Small", list(s = small)))$size
# The caller's dialog is not changed in place.
filled <- dialog.defaults(d)
c(filled$controls$ok$id, d$controls$ok$id)
# Ids: kept ones for the menu and doubles are refused; 0 gets the free ones.
try(dialog.defaults(dialog.object("X", list(m = dialog.control("button", "M", id = 25712))), F))
try(dialog.defaults(dialog.object("X", list(p = dialog.control("button", "P", id = 30),
	q = dialog.control("button", "Q", id = 30))), F))
ten <- dialog.control("button", "T", id = 10)
twelve <- dialog.control("button", "W", id = 12)
zeros <- list(ten = ten, z1 = a, twelve = twelve, z2 = b, z3 = e)
sapply(dialog.defaults(dialog.object("Ids", zeros), F)$controls, function(x) x$id)
# Metrics.
dialog.line.count(character(0))
dialog.line.count("one\ntwo\nthree")
dialog.line.count(c("a", "b\nc"))
dialog.slider.steps(c(0, 50, 100, 0), 1)
dialog.slider.steps(c(0, 50, 100, 0.25), 1)
dialog.slider.steps(c(0, 50, 100, 0), 2, 25)
dialog.slider.steps(c(0, 50, 100, 10), 5, 3)
dialog.slider.steps(c(0, 50, 100, 10), 5, -9)
dialog.slider.steps(c(5, 1, 5, 1), 1)
dialog.slider.widest(c(0, 5, 1000, 1))
dialog.text.width("&Open")
dialog.text.width("&Open", underline = T)
dialog.text.width(c("ab", "abcd\nx"))
dialog.text.width(c("Check", "much longer"), type = 7)
