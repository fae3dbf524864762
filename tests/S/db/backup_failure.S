# A working database whose __prev cannot take the previous version of an
# object (a directory stands in the place of its file): the assignment and
# the removal warn, naming the object, and the new value is stored all the
# same.  The sessions run in a project of their own, proj, whose paths are
# shown from here; the lines are not broken, so that they do not depend on
# the length of the paths.
session <- function(text)
	invisible(system(paste("echo 'options(width = 1000); ", text, "' >case.S; S_PROJ=$PWD/proj S_SILENT_STARTUP=1 /proc/$PPID/exe /BATCH case.S 2>&1 | sed \"s,$PWD/,,\"",
		sep = "")))
invisible(system("mkdir -p proj/.Data/__prev/x/in-the-way proj/.Data/__prev/y/in-the-way"))
session('assign("x", 1, where = 1, immediate = T); assign("x", 2, where = 1, immediate = T); get("x", where = 1); remove("x", where = 1); exists("x", where = 1)')
# Assignments committed at the end of their tasks.
session("y <- 1")
session("y <- 2")
session("y")
# What stood in the way is still there.
invisible(system("ls proj/.Data/__prev/x proj/.Data/__prev/y"))
