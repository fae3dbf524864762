# The problems of the operators and summaries, as a batch session reports
# them; each case runs in a session of its own since a problem ends a script.
problem <- function(text)
	invisible(system(paste("echo '", text, "' >case.S; S_SILENT_STARTUP=1 /proc/$PPID/exe /BATCH case.S 2>&1 | grep -v '^Task of batch file'", sep = "")))
problem('"a" + 1')
problem('1 - "a"')
problem("(1:3) + (1:2)")
problem("(1:5) * c(2, 3)")
problem('sum("a")')
problem('max(1, "b")')
problem('1:3 < list(1)')
