# Programs under the graphical front end: a "GUI:" command goes to the
# front end and is polled until it ends, the front end handling its events
# in between; other commands start here.
setenv("S_SLEEP_TIME=-5")
win3("GUI: notepad")
win3("  gui : notepad", wait = F)
try(win3("GUI: missing"))
# A program started here is polled too, each poll announced (532) before
# the front end's events; the front end's -4 stops it.
setenv("S_SLEEP_TIME=10")
win3("sh -c \"sleep 0.2; exit 6\"")
setenv("GUI_HOST_INTERRUPT_WAIT=yes")
try(win3("sleep 30"))
setenv("GUI_HOST_INTERRUPT_WAIT=")
# The page size of the console window is the front end's when the width
# option is automatic.
setenv("GUI_HOST_PAGE=40x20")
options(width = "auto")
1:30
