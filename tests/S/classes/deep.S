# A chain of sixty classes, each containing the one before: the relations
# to every ancestor hold at the far end, both ways of asking, and a method
# for an ancestor is selected for an object of the last class, the nearest
# ancestor's method first.
setClass("Lv1", representation(x = "numeric"))
for(i in 2:60) setClass(paste("Lv", i, sep = ""), contains = paste("Lv", i - 1, sep = ""))
z <- new("Lv60", x = 7)
z@x
is(z, "Lv1")
is(z, "Lv5")
extends("Lv60", "Lv1")
extends("Lv60", "Lv59")
extends("Lv1", "Lv60")
extends("Lv30", "Lv31")
length(extends("Lv60"))
extends("Lv60")[c(1, 2, 60)]
setGeneric("level", function(x) standardGeneric("level"))
setMethod("level", "Lv1", function(x) "from Lv1")
level(z)
setMethod("level", "Lv30", function(x) "from Lv30")
level(z)
level(new("Lv29"))
as(z, "Lv1")@x
