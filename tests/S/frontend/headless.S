# The front-end services in a console session: the GUI entries refuse at
# once, help answers from the chapters' help files, commands keep their exit
# status, temporary names are created, not guessed.
try(get.menu())
try(set.menu(list()))
try(add.menu.item("&File", "item", "x", action = ""))
try(synchronize.menu())
try(create.ole.object("Word.Application"))
# The automation entries check their arguments before they find that no
# front end answers.
try(create.ole.object(3))
try(.Internal(create.ole.object("a", "b"), "S_create_ole_object", T, 0))
try(release.ole.object("a"))
try(.Internal(get.ole.property(1:1), "S_get_ole_property", T, 0))
try(get.ole.property(1:1))
try(set.ole.property(1:1, "a"))
try(call.ole.method(1:1))
help(no.such.topic)
help("another-missing")
# Exit statuses of commands.
unix("exit 3", output.to.S = F)
system("exit 0")
unix("echo x")
# Temporary names: created files, all different, under an S_TMP whose
# name holds blanks and shell characters (only ever a path, never a command).
unix("mkdir -p 'tmp dir; touch injected'", output.to.S = F)
tmp <- paste(getwd(), "/tmp dir; touch injected", sep = "")
setenv(paste("S_TMP=", tmp, sep = ""))
names <- .C("dos_tmpnam", c("ab1", ".x", "q"), as.integer(3), character(3))[[3]]
length(unique(names))
all(file.exists(names))
all(substring(names, 1, nchar(tmp)) == tmp)
leaf <- substring(names, nchar(tmp) + 2)
substring(leaf, 1, nchar(leaf) - 10)
nchar(leaf)
dos("echo through a file")
file.exists("injected")
unlink(names)
# Path comparison is exact: case matters.
.C("S_paths_equal", ".", getwd(), integer(1))[[3]]
.C("S_paths_equal", "/tmp", "/TMP", integer(1))[[3]]
.C("S_GetShortPath", "/a/b c", "")[[2]]
.C("S_change_delim", "C:/data/'a/b'", as.integer(1))[[1]]
.C("S_change_delim", "C:/data/'x", as.integer(1))[[1]]
.C("S_change_delim", "C:/data/'x'", as.integer(1))[[1]]
.C("S_change_delim", "C:\\data\\'a\\b'\\'c'", as.integer(0))[[1]]
# File-name patterns, one pattern and name at a time.
pats <- c("*.txt", "*.txt", "dir/*.txt", "[!a-c]x", "[!a-c]x", "a?", "a?", "a*b", "[z-x]y")
nms <- c("a.txt", "dir/a.txt", "dir\\a.txt", "dx", "bx", "a", "a/", "a/b", "yy")
sapply(1:length(pats), function(i, p, n) length(.Call("dos_grep", NULL, list(p[i], n[i]))), pats, nms)
.Call("dos_grep", NULL, list(c("*.r", "*.q"), c("a.q", "b.r", "c.s")))
# The environment and the version.
nchar(getenv("PATH")) > 0
names(getenv("PATH"))
version()
v <- version(fields = T)
names(v)
v$release == version()
v$platform
# The clipboard in a console session is the engine's own; line ends come
# back as line feeds.
cat("one\r\ntwo\nthree\n", file = "clipboard")
scan("clipboard", what = "", sep = "\n")
# Warnings come last: an S_TMP that is no directory is refused, and the
# names go to the system's directory.
{
	setenv("S_TMP=no such directory")
	other <- .C("dos_tmpnam", "zz", as.integer(1), character(1))[[3]]
	print(substring(other, 1, nchar(tmp)) == tmp)
	unlink(other)
	unix("rm -rf 'tmp dir; touch injected'", output.to.S = F)
}
