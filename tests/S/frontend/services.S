# Host services: programs run without a shell keep their exit status,
# settings files, the environment by name, the date and system summary,
# command lines split, executables found, and the clipboard's line ends.
win3("sh -c \"exit 4\"")
win3("true")
try(win3("no-such-program-here"))
r <- .C("win_system", "no-such-program-here", as.integer(0), as.integer(0), as.integer(0),
	integer(1), "", integer(1))
r[[5]]
r[[6]]
.C("S_dos_system", "exit 5", as.integer(0), as.integer(0), integer(1))[[4]]
# Settings files.
.C("S_WriteINIValue", "blue", "colour", "Display", "my.ini", integer(1))[[5]]
.C("S_WriteINIValue", "<null>", "empty", "Display", "my.ini", integer(1))[[5]]
.C("S_WriteINIValue", "10", "size", "Font", "my.ini", integer(1))[[5]]
.C("S_WriteINIValue", "red", "colour", "display", "my.ini", integer(1))[[5]]
readLines("my.ini")
ini <- function(key, section) .C("S_GetINIValue", key, section, "my.ini", "", integer(1))[4:5]
ini("COLOUR", "Display")
ini("empty", "Display")
ini("absent", "Display")
ini("size", "Nowhere")
.C("S_GetINIValue", "size", "Font", "none.ini", "", integer(1))[[5]]
.C("S_GetINIValue", "", "Font", "my.ini", "", integer(1))[[5]]
# The environment by name, ignoring case.
setenv("KELB_TEST_VALUE=forty two")
.C("S_getdosenv_byname", c("kelb_test_value", "KELB_NOT_SET"), as.integer(2), character(2))[[3]]
# The date text and the summary of the system.
d <- .C("dos_date", "")[[1]]
nchar(d) >= 24
names(.Call("dos_sys_stat"))
.Call("dos_sys_stat")$winmemfree > 0
.C("S_getVersionPlatform", "")[[1]]
# Command lines.
.C("S_GetCommandFromLine", "  \"my prog\" -a b ", "")[[2]]
.C("S_GetCmdArgsFromLine", "  \"my prog\" -a b ", "")[[2]]
.C("S_GetExeFileType", "/bin/sh", as.integer(0), "")[[3]]
.C("S_GetExeFileType", "my.ini", as.integer(1), "")[[3]]
nchar(.C("S_GetExeFullPath", "sh", "")[[2]]) > 0
.C("S_GetExeFullPath", "no-such-program-here", "none")[[2]]
# The clipboard: text goes on with carriage-return line ends (and one at
# the end), comes back with line feeds.
.C("S_write_text_to_clipboard", "", "one\ntwo", "")[[3]]
.C("S_read_text_from_clipboard", "", "", "")[[2]]
cat("from\na file\n", file = "clip.txt")
invisible(.C("S_write_text_to_clipboard", "clip.txt", "", ""))
.C("S_read_text_from_clipboard", "", "", "")[[2]]
scan("clipboard", what = "", sep = "\n")
# Platform flags and the whole environment: the count first, then the entries.
.C("S_IsWin9x", integer(1))[[1]]
.C("S_IsWinNT", integer(1))[[1]]
try(.C("S_IsWinNT", integer(0)))
n <- .C("S_getdosenv_all", character(0), as.integer(0), character(0), as.integer(0))[[2]]
env <- .C("S_getdosenv_all", character(n), n, character(n), n)
env[[3]][env[[1]] == "KELB_TEST_VALUE"]
try(.C("S_getdosenv_all", character(1), as.integer(3), character(3), as.integer(3)))
