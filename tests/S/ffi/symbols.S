# The .C routines of symbols and libraries: decoration, addresses (0 for a
# name no library has), opened libraries under any spelling of their path,
# entry names, and counts checked against the vectors they count.
lib <- paste(getenv("S_HOME"), "/../tests/ffi_libs/kelbtest_c.so", sep = "")
dyn.load(lib)
.C("S_c_symbols", c("dqrdc", "DQRDC"), character(2), as.integer(2))[[2]]
.C("S_ftn_symbols", c("dqrdc", "DQRDC"), character(2), as.integer(2))[[2]]
.C("S_S_symbols", c("barplot", "axes", ""), character(3), as.integer(3))[[2]]
.C("S_get_entries", c("ff_scale", "nope"), double(2), as.integer(2))[[2]] != 0
.C("S_get_entry", "ff_scale", double(1))[[2]] != 0
other <- paste(getenv("S_HOME"), "/../tests/ffi_libs/./kelbtest_c.so", sep = "")
.C("S_IsOpenedLibrary", c(lib, other, "nowhere.so"), as.integer(3), integer(3))[[3]]
.C("makeEntryNames", c("print.default", "[.data.frame", "%in%", "2way"), as.integer(4))[[1]]
problem <- function(text)
	invisible(system(paste("echo '", text, "' >case.S; S_SILENT_STARTUP=1 /proc/$PPID/exe /BATCH case.S 2>&1 | grep -v '^Task of batch file'", sep = "")))
problem('.C("S_c_symbols", c("a", "b"), character(1), as.integer(2))')
problem('.C("makeEntryNames", "a.b", as.integer(1000))')
