# A class may not extend itself, and no relation may close a cycle: each is
# refused when it is defined, naming the classes, and the classes defined
# before stay as they were.
r <- try(setClass("Ouro", representation(x = "numeric"), contains = "Ouro"))
isClass("Ouro")
setClass("CyA", representation(a = "numeric"))
setClass("CyB", contains = "CyA")
setClass("CyC", contains = "CyB")
r <- try(setIs("CyA", "CyC"))
r <- try(setIs("CyB", "CyB"))
r <- try(setClass("CyA", representation(a = "numeric"), contains = "CyC"))
r <- try(setClass("CyA", representation("CyB", a = "numeric")))
r <- try(setIs("numeric", "integer"))
extends("CyC", "CyA")
extends("CyA", "CyC")
extends("CyA")
new("CyA", a = 2)@a
is(new("CyC"), "CyA")
# A relation that closes no cycle is still taken.
setClass("CyD", representation(d = "character"))
setIs("CyC", "CyD", coerce = function(object) new("CyD", d = "from CyC"))
extends("CyC", "CyD")
