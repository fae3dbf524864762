# The trace of data-transfer calls: call lines with flag 1, the dataset
# dump with flag 2, nothing without the option; a database password never
# reaches the file, neither as a setting, in a connection string nor in
# the dump.  No ODBC driver is registered (a test-local, empty odbcinst.ini).
writeLines("", "odbcinst.ini")
setenv(ODBCSYSINI = getwd(), ODBCINI = paste(getwd(), "odbcinst.ini", sep = "/"))
writeLines(c("a,b", "1,x", "2,y"), "t.csv")
options(stattran.trace = 1, stattran.trace.logfile = "calls.log", stattran.trace.dblogfile = "quiet.log")
x <- importData("t.csv", filter = "a > 1")
options(stattran.trace = 0)
calls <- readLines("calls.log")
calls[calls != ""]
options(stattran.trace = 2, stattran.trace.logfile = "dump.log")
x <- importData("t.csv")
options(stattran.trace = 0)
dump <- readLines("dump.log")
sum(dump == "*** st_dataset dump:")
dump[substring(dump, 1, 10) == "\tfilename="]
sum(substring(dump, 1, 3) == "ST_")
options(stattran.trace = 3, stattran.trace.logfile = "db.log")
r <- try(importData(type = "odbc", odbcConnection = "DSN=nosuch;PWD={hunter2;x};UID=me", password = "hunter2", table = "t"), silent = T)
r <- try(importData(type = "direct-oracle", odbcConnection = "DIRECTDB:s,direct-oracle,host,,me,hunter2", table = "t"))
options(stattran.trace = 0)
db <- readLines("db.log")
length(grep("hunter2", db))
for(w in c("PASSWORD=", "CONNSTR=", "password=", "conn_str=")) print(unique(db[regexpr(w, db) > 0]))
# Without the option nothing is written.
options(stattran.trace.logfile = "none.log")
x <- importData("t.csv")
file.exists("none.log")
# Flags 4 and 8: the layer's own log, failures at level 1, opens and
# closes too at level 2.
options(stattran.trace = 4, stattran.trace.dblogfile = "layer.log")
r <- try(importData("nosuch.csv"), silent = T)
x <- importData("t.csv")
options(stattran.trace = 0)
length(readLines("layer.log"))
readLines("layer.log")
options(stattran.trace = 8, stattran.trace.dblogfile = "layer2.log")
x <- importData("t.csv")
options(stattran.trace = 0)
readLines("layer2.log")
