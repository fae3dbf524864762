# Asking before a new page: with dev.ask(T) the eject calls graphics.ask,
# which prompts and reads one line (in a batch run standard input is
# empty; typed, the comment line below is that line), then the page is
# ejected.  dev.ask() answers the setting without changing it.
recorder()
dev.ask(T)
invisible(.Fortran("zejecz"))
# the answer to the prompt
dev.ask()
dev.ask(F)
dev.ask()
# The text menu (graphics = F even on a device with a menu): the choice is
# 0 at the end of input.  Typed, the comment line after it is read as an
# answer that is no item and the menu asks again before the end of input
# (ask.piped.out).
menu(c("lines", "points"), title = "Kind of plot")
# no choice
