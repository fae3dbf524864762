# Programs under the graphical front end: a "GUI:" command goes to the
# front end and is polled until it ends, the front end handling its events
# in between; other commands start here.
setenv("S_SLEEP_TIME=-5")
win3("GUI: notepad")
win3("  gui : notepad", wait = F)
try(win3("GUI: missing"))
win3("sh -c \"exit 6\"")
