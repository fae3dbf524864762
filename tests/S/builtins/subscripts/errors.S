# The problems of subscripts, as a batch session reports them; each case
# runs in a session of its own since a problem ends a script.
problem <- function(text)
	invisible(system(paste("echo '", text, "' >case.S; S_SILENT_STARTUP=1 /proc/$PPID/exe /BATCH case.S 2>&1 | grep -v '^Task of batch file'", sep = "")))
problem("x <- 1:5; x[c(-1, 2)]")
problem("m <- rbind(1:3, 4:6); m[5, 1]")
problem("m <- rbind(1:3, 4:6); m[1, 4]")
