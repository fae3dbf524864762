# Shell commands: captured lines, the exit status, and an error exit
# reported as a problem when asked; that case runs in a batch session of
# its own since a problem ends a script.
problem <- function(text)
	invisible(system(paste("echo '", text, "' >case.S; S_SILENT_STARTUP=1 /proc/$PPID/exe /BATCH case.S 2>&1 | grep -v '^Task of batch file'", sep = "")))
system("echo one; echo two", intern = T)
system("exit 3")
system("exit 0", error = T)
problem('system("exit 3", error = T)')
