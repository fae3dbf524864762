# Routines of the C library and of the host program are not S-callable:
# only the engine's own routines and those of loaded libraries are found.
# Each case runs in a session of its own since a problem ends a script.
problem <- function(text)
	invisible(system(paste("echo '", text, "' >case.S; S_SILENT_STARTUP=1 /proc/$PPID/exe /BATCH case.S 2>&1 | grep -v '^Task of batch file'", sep = "")))
problem('.Call("getpid")')
problem('.Call("exit", 0)')
problem('.Call("main")')
