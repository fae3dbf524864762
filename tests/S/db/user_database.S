# A user-defined database: an object of a class extending "database" whose
# methods keep the objects in a list of the session database.  Listing,
# reading, writing, removing and the detach go through the methods; a
# modified list database is saved when detached, and a class without a
# dbdetach method is detached all the same.

# A modified list database: dbdetach's default, then the save.
attach(list(a = 1, b = "x"), name = "lst")
assign("a", 2, where = "lst")
detach("lst")
get(".Save.lst.11")$a
setClass("mydb", representation("database", tag = "character"))
assign("store", list(alpha = 1:3, beta = "b"), frame = 0)
setMethod("dbobjects", "mydb", function(db) names(get("store", frame = 0)))
setMethod("dbexists", "mydb", function(db, name) any(names(get("store", frame = 0)) == name))
setMethod("dbread", "mydb", function(db, name) get("store", frame = 0)[[name]])
setMethod("dbwrite", "mydb", function(db, name, value) {
	s <- get("store", frame = 0); s[[name]] <- value; assign("store", s, frame = 0)
	cat("dbwrite", db@tag, name, "\n") })
setMethod("dbremove", "mydb", function(db, name) {
	s <- get("store", frame = 0); s[[name]] <- NULL; assign("store", s, frame = 0)
	cat("dbremove", name, "\n") })
setMethod("dbdetach", "mydb", function(db, position) cat("dbdetach", db@tag, "at", position, "\n"))
attach(new("mydb", tag = "t1"), name = "mine")
objects(2)
alpha + 1
assign("gamma", c(4.5, NA), where = 2)
gamma
remove("beta", where = 2)
names(get("store", frame = 0))
exists("beta", where = 2)
detach("mine")
exists("alpha")
get("store", frame = 0)$gamma
# A class of database without a dbdetach method.
setClass("plaindb", representation("database", path = "character"))
setMethod("dbobjects", "plaindb", function(db) "one")
setMethod("dbread", "plaindb", function(db, name) 1)
attach(new("plaindb"), name = "plain")
one
detach("plain")
length(search())
