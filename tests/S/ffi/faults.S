# A routine that faults ends the session with a report on standard error
# and exit status 1, whatever the fault: a bad address, an abort, and a
# recursion without end that uses up the native stack.  Each runs in a
# session of its own; what was printed before the fault is not lost.
lib <- paste(getenv("S_HOME"), "/../tests/ffi_libs/kelbtest_c.so", sep = "")
fault <- function(call, how = "/BATCH case.S")
	invisible(system(paste("echo 'dyn.load(\"", lib, "\"); cat(\"before\\n\"); ", call,
		"; cat(\"after\\n\")' >case.S; S_SILENT_STARTUP=1 /proc/$PPID/exe ", how,
		" >out 2>err; echo status $?; cat out; echo stderr:; cat err", sep = "")))
fault('.C("ff_segfault")')
fault('.C("ff_abort")')
fault('.C("ff_recurse", 0:0)')
fault('.C("ff_segfault")', "<case.S")
