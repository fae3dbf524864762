# Automation objects against the test front end, which keeps each one as a
# map of properties; the arguments are checked before anything is sent.
word <- create.ole.object("Word.Application")
word
set.ole.property(word, list(Visible = "yes", Caption = "Report"))
get.ole.property(word, c("Caption", "Visible", "Missing"))
call.ole.method(word, "Quit", 1)
is.ole.object.valid(word)
release.ole.object(word)
is.ole.object.valid(word)
try(create.ole.object(1))
try(.Internal(create.ole.object("a", "b"), "S_create_ole_object", T, 0))
try(get.ole.property(word))
try(get.ole.property(1.5, "x"))
try(get.ole.property(word, 3))
try(set.ole.property(word, "x"))
try(call.ole.method(word))
try(call.ole.method(word, c("a", "b")))
