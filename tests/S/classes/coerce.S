# Is-relations set after the classes (setIs: simple, or with test, coerce
# and replace methods), coerce methods of setAs, and the replacement of the
# part of an object that is of another class, as(x, Class) <- value.
setClass("Pos", representation(x = "numeric", y = "numeric"))
setClass("Labelled", representation(label = "character", size = "numeric"), contains = "Pos")
p <- new("Labelled", label = "a", size = 2, x = 1, y = 5)
as(p, "Pos")
as(p, "Pos") <- new("Pos", x = 10, y = 20)
c(p@label, p@x, p@y)
r <- try(as(p, "Pos") <- 3)
setClass("Celsius", representation(t = "numeric"))
setClass("Kelvin", representation(k = "numeric"))
setIs("Celsius", "Kelvin", coerce = function(object) new("Kelvin", k = object@t + 273),
	replace = function(object, value) {
		object@t <- value@k - 273
		object
	})
w <- new("Celsius", t = 20)
c(is(w, "Kelvin"), extends("Celsius", "Kelvin"))
as(w, "Kelvin")@k
as(w, "Kelvin") <- new("Kelvin", k = 300)
w@t
getClassDef("Celsius")[[2]]$Kelvin$coerce
# A test method decides per object; classes extending the class inherit it.
# setIs on "numeric" writes a copy of its definition into the working
# chapter: the library's definition is read in its place, keeping the new
# relation, with a warning about the two definitions (builtin.S shows it),
# here kept quiet with the option conflicts.ok.
options(conflicts.ok = 1)
setClass("Single", representation(v = "numeric"))
setIs("numeric", "Single", test = function(object) length(object) == 1,
	coerce = function(object) new("Single", v = object))
c(is(2.5, "Single"), is(c(1.5, 2), "Single"), is(3:3, "Single"))
options(conflicts.ok = 0)
as(2.5, "Single")@v
as(7:7, "Single")@v
setClass("Alias", representation(v = "numeric"))
setIs("Alias", "Single")
is(new("Alias", v = 1), "Single")
as(new("Alias", v = 4), "Single")@v
# setAs: the coerce method of the pair of classes, inherited by subclasses.
setClass("Meter", representation(m = "numeric"))
setClass("Foot", representation(f = "numeric"))
setClass("Run", representation(day = "character"), contains = "Meter")
setAs("Meter", "Foot", function(object) new("Foot", f = object@m / 0.3048))
c(as(new("Meter", m = 3.048), "Foot")@f, is(new("Meter", m = 1), "Foot"))
as(new("Run", day = "Mon", m = 0.6096), "Foot")@f
r <- try(as(new("Pos", x = 1, y = 2), "Meter"))
# A slot of another class takes a value converted along an is-relation's
# coerce method or by a coerce method of setAs (in new too).
setClass("Trip", representation(len = "Meter"))
tr <- new("Trip")
tr@len <- new("Run", day = "Tue", m = 2)
class(tr@len)
setAs("numeric", "Meter", function(object) new("Meter", m = object * 1000))
tr@len <- 2.5
c(tr@len@m, new("Trip", len = 0.25)@len@m)
setIs("Celsius", "Meter", coerce = function(object) new("Meter", m = object@t))
tr@len <- new("Celsius", t = 7)
tr@len@m
# The definition as the session holds it: contained data by offset, the
# relations inherited along the way by the class passed through.
setClass("Tagged", representation(tag = "character"), contains = "Labelled")
def <- getClassDef("Tagged")
def[[1]]
def[[2]]
def[[8]]
# A coerce method giving back its argument, or an object of another class,
# is warned about (last: the warnings print alike in batch and piped runs).
setAs("Foot", "Meter", function(object) object)
setAs("Foot", "character", function(object) 2)
c(as(new("Foot", f = 1), "Meter")@f, class(as(new("Foot", f = 1), "character")))
