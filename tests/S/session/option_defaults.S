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
