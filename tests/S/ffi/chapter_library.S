# The library "S.so" beside an attached chapter's .Data: refused while others
# may write it, opened with the chapter otherwise (its routines callable,
# after those of libraries opened from S), closed when the chapter goes;
# attaching the chapter only to read data from it never opens it.
lib2 <- paste(getenv("S_HOME"), "/../tests/ffi_libs/kelbtest_c2.so", sep = "")
invisible(system(paste("mkdir -p chap/.Data; cp", lib2, "chap/S.so; chmod 664 chap/S.so")))
# The refusal, in a session of its own, with the directory left out.
invisible(system("echo 'options(width = 1000); attach(\"chap\"); is.loaded(\"ff_only_second\")' >case.S; S_SILENT_STARTUP=1 /proc/$PPID/exe /BATCH case.S 2>&1 | sed \"s|$PWD/||\""))
invisible(system("chmod 644 chap/S.so"))
assign("v", 1:3, where = "chap")
exists("v", where = "chap")
is.loaded("ff_only_second")
attach("chap")
.C("ff_only_second")
is.loaded("ff_only_second")
detach("chap")
is.loaded("ff_only_second")
