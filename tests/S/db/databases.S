# Databases and frames as an S user sees them: get, exists, assign and
# remove in the working database, in frames and in attached chapters;
# objects and search; attach and detach; data.dump and data.restore.
# A batch file is one task, so its top-level assignments reach the working
# database only when it ends (or at synchronize()); session() runs a text
# as a session of its own over the same project, which shows what a later
# task finds.  Each problem runs in such a session, since it ends a file.
assign("session", function(text)
	invisible(system(paste("echo '", text, "' >case.S; S_SILENT_STARTUP=1 /proc/$PPID/exe /BATCH case.S 2>&1 | grep -v '^Task of batch file'", sep = ""))),
	frame = 1)

# The working database: a top-level assignment is seen at once in this
# task, but written only when the task ends; immediate writes at once.
x <- 1:3
c(exists("x"), exists("nosuch"))
get("x")
# Any atomic mode matches an atomic object.
c(exists("x", mode = "numeric"), exists("x", mode = "character"), exists("x", mode = "list"))
get("T")
assign("y", c(2.5, 3))
y
objects()
assign("now", "written", where = 1, immediate = T)
assign("w1", "later", where = 1)
objects()
session('c(exists("now"), exists("x"), exists("w1"))')
synchronize()
session('x; y; objects()')
# A removal at top level, too, waits for the end of the task.
remove("y")
exists("y")
session('exists("y")')
rm(now, w1, list = "x")
synchronize()
session('objects()')

# Frames: the caller's frame by default, its parents with inherits, frame 1
# (the top level of the task, never committed) and frame 0 (the session).
sq <- function(n) n^2
f <- function() {
	assign("inner", "local")
	g <- function() c(exists("inner"), exists("inner", inherits = T))
	print(g())
	assign("top", "frame one", frame = 1)
	get("inner")
}
print(f())
c(exists("inner"), exists("top"))
get("top", frame = 1)
remove("top", frame = 1)
exists("top")
assign("s0", 99, frame = 0)
get("s0", frame = 0)
objects(0)
remove("s0", frame = 0)
objects(0)
# A frame by its number: the function's own frame is the first one from
# frame 1 up that holds its marker.
numbered <- function() {
	marker <- T
	n <- 1
	while(!exists("marker", frame = n)) n <- n + 1
	fill <- function(n) {
		assign("made", "by fill", frame = n)
		remove("marker", frame = n)
		get("made", frame = n)
	}
	print(fill(n))
	print(c(exists("made"), exists("marker")))
	print(objects(frame = n))
}
numbered()
# exists leaves a lazy argument unevaluated.
lazy <- function(a) exists("a")
lazy(stop("never evaluated"))

# Attaching a chapter, a list and an empty table; the search list after
# each attach and detach.
invisible(system("mkdir -p lib1/.Data fresh/.Data"))
search()
# What each name stands for, with the folders of this run masked: the
# project's .Data for the unnamed working chapter, the library chapters.
masked.paths <- function() {
	p <- searchpaths()
	folders <- c(getenv("S_PROJ"), getenv("S_HOME"))
	names(folders) <- c("project", "home")
	for(i in 1:2) {
		n <- nchar(folders[i])
		at <- substring(p, 1, n) == folders[i]
		p[at] <- paste("<", names(folders)[i], ">", substring(p[at], n + 1), sep = "")
	}
	p
}
masked.paths()
all(names(searchpaths()) == search())
attach("lib1")
search()
assign("a1", 1:4, where = 2)
assign("a2", "two", where = "lib1")
objects(2)
c(exists("a1"), exists("a1", where = 2), exists("a1", where = 3))
get("a2", where = "lib1")
system("ls lib1/.Data", T)
remove("a1", where = 2)
objects(2)
system("ls lib1/.Data", T)
# Already attached: the same database, not moved.
attach("lib1", pos = 4)
search()
rm(a2, where = "lib1")
objects("lib1")
detach("lib1")
search()
attach(list(p = 1, q = "two"), name = "pq")
objects("pq")
get("q")
attach(NULL, pos = 3, name = "scratch")
assign("t1", T, where = "scratch")
objects(3)
search()
masked.paths()[1:4]
detach("scratch")
detach(2)
# A list given as where is attached only for the call.
get("p", where = list(p = 5, q = 6))
objects(list(b = 1, a = 2))
search()

# data.dump writes the objects with the dump header; data.restore reads
# them into the database given, here a chapter attached for them.
d1 <- c(1.5, 2)
data.dump(c("d1", "sq"), "dumped")
readLines("dumped")[1:3]
attach("fresh")
data.restore("dumped", where = 2)
objects(2)
get("d1", where = 2)
get("sq", where = "fresh")(4)
detach("fresh")

# An attribute of an attached chapter, set by the replacement and read back.
attach("lib1")
database.attr("note", "lib1") <- "kept"
.Internal(database.attr("note", "lib1", 0), "S_dictionary", T, 2)
detach("lib1")

# Problems and warnings.
session('get("nosuch")')
session('get("x", where = 99)')
session('detach(99)')
session('detach("nosuch")')
session('detach("main")')
session('attach("nodir")')
session('remove("nosuch", where = 1)')
session('assign("T", 1, where = 1, immediate = T)')
session('synchronize(99)')
session('dump("x")')
session('restore("dumped")')
session('attach("lib1"); database.attr("tsp", "lib1") <- 1:2')
