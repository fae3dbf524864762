# Pictures: two lines recorded with options(show = F) and a colour change
# between them; the picture holds the parameters that differ from the
# picture defaults, .Lines, then color = 3 and .Lines.  Shown on a second
# device it draws both with their colours and leaves that device's
# parameters as they were.  The query lists ten named vectors; a clip of
# (0, 0, 10, 5) reads back the same.
recorder()
options(show = F)
.Begin.pic()
invisible(.Fortran("zlinsz", as.single(c(0, 0.5, 1)), as.single(c(0, 1, 0)), 3))
invisible(.Fortran("amstfz", 10, as.single(3)))
invisible(.Fortran("zlinsz", as.single(c(0, 1)), as.single(c(1, 1)), 2))
p <- .End.pic()
options(show = T)
mode(p)
names(p)
sapply(p, mode)
p[[length(p) - 1]]
p[[length(p)]]
recorder(5, 5)
.Get.pic("color", "line.width")
.Show.pic(p)
.Get.pic("color")
x <- .Get.pic()
length(x)
names(x)
old <- .Set.pic(clip = c(0, 0, 10, 5))
.Get.pic("clip")
.Show.pic(NULL)
r <- try(.Show.pic(1:3))
r <- try(.End.pic())
.End.pic(4)
options(show = F)
r <- try(.End.pic())
options(show = T)
