# Dialogs shown through the test front end, which describes the template it
# gets and answers OK with a value per control, or cancels a dialog whose
# title begins with "Cancel".
label <- dialog.control("statictext", "", c("Two", "lines"), size = c(40, 16), position = c(4, 4))
name <- dialog.control("editfield", "Name", "abc", size = c(80, 12), position = c(4, 24), id = 10)
empty <- dialog.control("statictext", "", "", size = c(10, 10), position = c(4, 40), id = 11)
first <- dialog.control("button", "First", options = "default", size = c(40, 14), position = c(4, 60),
	id = 1)
second <- dialog.control("button", "Second", size = c(40, 14), position = c(50, 60), id = 2)
radio <- dialog.control("radiobutton", "R", as.integer(1), options = c("group", "left"),
	size = c(40, 10), position = c(4, 80), id = 12)
d <- dialog.object("Example", list(label = label, name = name, empty = empty, first = first,
	second = second, radio = radio), size = c(120, 100), position = c(10, 10),
	default.button = "Second", set.focus = "name")
answer <- dialog.display(d)
names(answer)
answer$button
unlist(answer$values)
answer$changed
answer$focus
# With a font the template carries it.
d$font.name <- "Courier"
d$font.size <- as.integer(9)
d$title <- "Cancel me"
try(dialog.display(d))
