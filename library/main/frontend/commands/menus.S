# The menus of the graphical front end: the menu bar as a list of items
# (name, id, action), and single items found by their location (the names
# of the popups leading to the item).  Outside the graphical application
# every function says it is not supported there.

get.menu <- function()
.Internal(get.menu(), "S_GetSMenu", T, 0)

set.menu <- function(menu.object)
.Internal(set.menu(menu.object), "S_SetSMenu", T, 0)

synchronize.menu <- function()
invisible(.Internal(synchronize.menu(), "S_SynchSMenu", T, 0))

menu.length <- function(location = character(0))
.Internal(menu.length(location), "S_AccessSMenu", T, 0)

menu.item.type <- function(location)
.Internal(menu.item.type(location), "S_AccessSMenu", T, 1)

add.menu.item <- function(location, type = "item", name = "", id = NULL, action = NULL)
.Internal(add.menu.item(location, type, name, id, action), "S_AccessSMenu", T, 2)

change.menu.item <- function(location, type = "any", new.type = "", new.name = "", new.id = NULL,
	new.action = NULL)
.Internal(change.menu.item(location, type, new.type, new.name, new.id, new.action),
	"S_AccessSMenu", T, 3)

move.menu.item <- function(location, type = "any", new.location)
{
	if(missing(new.location)) new.location <- NULL
	.Internal(move.menu.item(location, type, new.location), "S_AccessSMenu", T, 4)
}

delete.menu.item <- function(location, type = "any")
.Internal(delete.menu.item(location, type), "S_AccessSMenu", T, 5)

get.menu.item <- function(location, type = "any")
.Internal(get.menu.item(location, type), "S_AccessSMenu", T, 6)

# Items found anywhere in the bar by kind, name, id or action; with exact,
# names must match whole (ignoring case and "&").
locate.menu.item <- function(type = "any", name = character(0), id = integer(0), action = NULL,
	exact = F)
.Internal(locate.menu.item(type, as.character(name), as.integer(id), action, as.logical(exact)),
	"S_LocateSMenuItem", T, 0)

call.menu.item <- function(item)
invisible(.Internal(call.menu.item(item), "S_CallMenuItem", T, 0))
