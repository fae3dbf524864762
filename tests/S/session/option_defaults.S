# The option defaults a session starts with.
o <- options()
o$width
o$length
o$digits
o$expressions
o$keep
o$prompt
o$continue
old <- options(digits = 4)
old$digits
options()$digits
# The whole default list in its order, the storage mode of each value and
# the attributes of the list.
options(digits = 7)
options()
unlist(lapply(options(), storage.mode))
names(attributes(options()))
