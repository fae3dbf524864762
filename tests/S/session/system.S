# The session and its host as S code sees them: comparing objects, the
# environment, dates and timing, storage, the audit file, the version and
# command line, files and paths, and chapters.  Times, dates and paths of
# this machine vary, so only their shape and their relations are printed.
# The problems run each in a session of its own, since a problem ends a script.
problem <- function(text)
	invisible(system(paste("echo '", text, "' >case.S; S_SILENT_STARTUP=1 /proc/$PPID/exe /BATCH case.S 2>&1 | grep -v '^Task of batch file'", sep = "")))

# identical: equal objects, then objects that differ in values, length,
# mode, sign of a zero, a component and the class.
c(identical(1:3, 1:3), identical(c(1.5, 2), c(1.5, 2)), identical("a", "a"),
	identical(list(1, "a"), list(1, "a")), identical(NULL, NULL))
c(identical(1:3, c(1, 2, 4)), identical(1:3, 1:4), identical(1:3, as.double(1:3)),
	identical(0.0, -0.0), identical(list(1, "a"), list(1, "b")),
	identical(structure(1:3, dim = c(3, 1)), 1:3))

# A batch session is not interactive.
interactive()

# The environment: a variable set, one not set, and the values before a
# change; child processes see what was set.
old <- setenv(SYSA = "one")
old
names(old)
v <- getenv(c("SYSA", "SYSNOPE"))
v
names(v)
old <- setenv("SYSA=two", "SYSB=three")
old
names(old)
getenv(c("SYSA", "SYSB"))
system("echo $SYSA $SYSB", T)
all <- getenv()
length(all) > 2
length(names(all)) == length(all)

# date() is the ctime text without its line end.
c(length(date()), nchar(date()))

# proc.time and unix.time: user, system and elapsed time, and the times of
# the child processes; none is negative, and the clock does not go back.
t1 <- proc.time()
length(t1)
all(t1 >= 0)
t2 <- unix.time(for(i in 1:2000) i)
length(t2)
all(t2 >= 0)
t1[3] <= proc.time()[3]
# The expression is evaluated where unix.time was called.
t2 <- unix.time(timed <- 5)
timed

# object.size: header 40, 1 for the argument's empty name, then the data.
c(object.size(1:3), object.size(c(1.5, 2, 3)), object.size(c("ab", "")),
	object.size(NULL), object.size(list(1, "a")))

# storage(): per arena its size, use, block and frame; per header bucket
# its use, frees and frame.
s <- storage()
names(s)
length(s$allocated) == length(s$used) && length(s$used) == length(s$frame)
length(s$headers) == length(s$freed)
all(s$used <= s$allocated)
names(storage(F))

# The version and the command line (the program's path, then the words).
# Piped, there are no words, and the audit file has a line for each task
# (system.piped.out).
version()
version(T)
args <- commandArgs()
length(args)
args[-1]

# The locale conventions, by name.
lc <- localeconv()
length(lc)
names(lc)

# Paths: variables expanded, \ turned into /, the trailing delimiter dropped.
invisible(setenv(SYSDIR = "/u"))
expandEnv(c("$(SYSDIR)/x", "$SYSDIR/y", "%SYSDIR%\\a", "a\\b\\", "plain"))
# Drive, directory, name and extension.
names(splitPath("x"))
splitPath("C:/a/b/file.txt")
splitPath("a\\b.tar.gz")
splitPath("dir/.profile")
splitPath("name")
splitPath(character(0))

# Text files: written as they are, replaced or appended to.
writeStringToFile("w.txt", "hello\n")
writeStringToFile("w.txt", "again\n", T)
readLines("w.txt")
writeStringToFile("w.txt", "once\n")
readLines("w.txt")
writeStringToFile("nodir/w.txt", "lost\n")
trimString(c("  a b  ", "\tc\n", "   "))
trimString("xxaxx", "x")
trimString(character(0))

# Directories and access tests (the session starts in its project home).
invisible(system("mkdir sub"))
is.directory(c(".", "sub", "sub/", "w.txt", "nope"))
is.directory(".", writable = T)
invisible(setenv(SYSDIR = getwd()))
is.directory(c("$SYSDIR/sub", "$SYSDIR/sub"), expand = c(T, F))
file.access(c("w.txt", "nope"))
file.access(c("w.txt", "nope"), "rw")
file.access(c("w.txt", "nope"), "r", T)
file.access(character(0))

# The working directory: setwd gives the previous one back.
home <- getwd()
old <- setwd("sub")
identical(old, home)
identical(getwd(), paste(home, "/sub", sep = ""))
setwd(old)
identical(getwd(), home)

# Chapters: a directory becomes one when asked, with its .Data, __Meta,
# __Hhelp and the ___nonfi marker.
chapter("ch1")
chapter("ch1", T)
chapter("ch1")
is.directory(c("ch1/.Data", "ch1/.Data/__Meta", "ch1/.Data/__Hhelp"))
file.access("ch1/.Data/___nonfi")
makeChapter("ch2")
chapter("ch2")
makeChapter("ch3", "sub")
chapter("sub/ch3")
invisible(system("mkdir bc"))
bootChapter("bc")
chapter("bc")
# A file sourced inside a chapter sees it as the working directory, and the
# working directory is given back after.
writeStringToFile("sub/code.S", "sourced <- getwd()\n")
sourceChapter("sub", "code.S")
identical(sourced, paste(home, "/sub", sep = ""))
identical(getwd(), home)

# The audit file starts with the session line; with the audit option
# below 0 no file is opened.
audit("a.aud")
system("cut -c1-50 a.aud", T)
invisible(options(audit = -1))
audit("b.aud")
file.access("b.aud")

problem('setwd("nope")')
problem('setwd("")')
problem('sourceChapter("nope", "x.S")')
problem('expandEnv("$SYSNOPE/x")')
problem('is.directory(c("a", "b", "c"), c(T, F))')
problem('is.directory(".", expand = c(T, F, T))')
problem('file.access("case.S", "rq")')
problem('setenv("SYSC")')
