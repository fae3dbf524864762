# The menu functions against the test front end's bar: &File (&Open 101, a
# separator, E&xit 102), &Window, &Help (&About 201).
bar <- get.menu()
length(bar)
sapply(bar, function(item) item$name)
bar[[1]]$action[[1]]
# Bars that must be refused before anything is sent.
no.help <- bar[1:2]
try(set.menu(no.help))
two.windows <- c(bar, bar[2])
try(set.menu(two.windows))
try(set.menu(list(list(name = "&File", id = 5))))
try(set.menu(list(list(name = "x", id = 0, action = NULL))))
try(set.menu(list(list(name = "&A", id = -1, action = list(list(name = "a", id = 7, action = "f()"),
	list(name = "b", id = 7, action = "g()"))))))
try(set.menu("bar"))
# A sound bar is sent whole.
set.menu(bar)
menu.length(c("&File"))
menu.length()
menu.item.type(c("&File", "E&xit"))
# Items: an id left to the front end, a separator given a name.
add.menu.item(c("&File"), "item", "&Save", action = "save()")
try(add.menu.item(c("&File"), "item", "Dup", id = 101, action = "x()"))
try(add.menu.item(c("&File"), "item", "", action = "x()"))
try(add.menu.item(c("&File"), "popup", "&Help"))
try(add.menu.item(c("&File"), "item", "NoAction"))
try(add.menu.item(c("&File"), "gadget", "x"))
try(add.menu.item(character(0), "item", "x", action = ""))
get.menu.item(c("&File", "&Save"))$id
# Changing to the current values sends nothing.
change.menu.item(c("&File", "&Open"), new.name = "&Open", new.id = 101, new.action = "open()")
change.menu.item(c("&File", "&Open"), new.name = "&Open...")
get.menu.item(c("&File", "&Open..."))$name
# A location that is not there.
get.menu.item(c("&File", "Nothing"))
try(delete.menu.item(c("&File", "Nothing")))
try(delete.menu.item(c("&File", "&Open..."), type = "popup"))
delete.menu.item(c("&File", "&Save"))
try(move.menu.item(c("&File", "E&xit"), new.location = c("Nowhere")))
move.menu.item(c("&File", "E&xit"), new.location = c("&Help"))
menu.length(c("&Help"))
locate.menu.item(name = "about")[[1]]$id
locate.menu.item(id = 999)
call.menu.item(get.menu.item(c("&Help", "&About")))
synchronize.menu()
# Answers of the front end that are not objects are refused, never copied.
try(get.menu.item("Broken"))
try(get.menu.item("Status"))
# Warnings: a separator given a name, extra type and name words.
{
	add.menu.item(c("&File"), "separator", "named")
	get.menu.item(c("&File", ""))
	add.menu.item(c("&File"), c("item", "popup"), c("&Print", "extra"), action = "print()")
}
