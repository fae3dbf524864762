# The database-source lists of the import and export dialogs, through a
# test-local odbcinst.ini (the SQLite driver, also registered as "Oracle",
# and FreeTDS) and odbc.ini (one SQLite source), and the direct database
# sources of the project's .Prefs/datasources.ini.  A password given to a
# source comes back masked, never in the clear.
here <- getwd()
writeLines(c("[KelbSQLite]", "Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
	"[Oracle]", "Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
	"[FreeTDS]", "Driver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so"), "odbcinst.ini")
writeLines(c("[kelbtest]", "Driver=KelbSQLite", paste("Database=", here, "/lists.db", sep = ""), "PWD=hunter2"), "odbc.ini")
setenv(ODBCSYSINI = here, ODBCINI = paste(here, "odbc.ini", sep = "/"))
setenv(paste("KELB_CREDENTIALS=", here, "/passwords", sep = ""))
exportData(data.frame(a = c(1.5, 2)), "kelbtest", type = "odbc", odbcTable = "first", rowNames = F)
exportData(data.frame(b = c("x", "y")), "kelbtest", type = "odbc", odbcTable = "we\"ird", rowNames = F)
.Call("s_guiODBCGetSources", 0, "source driver")
.Call("s_guiODBCGetSources", 0, "driver")
.Call("s_guiODBCGetSources", 0, "directdb")
readLines(".Prefs/datasources.ini")
.Call("s_guiODBCGetSourceTables", 0, "kelbtest", NULL, "normal qualified")
.Call("s_guiODBCGetSourceTables", 0, "nosuch", NULL, "normal")
conn <- .Call("s_guiODBCGetSourceConnection", 0, "kelbtest")
substring(conn, 1, 13)
c(regexpr("hunter2", conn) > 0, regexpr("PWD=\\*\\*\\*\\*\\*\\*\\*\\*", conn) > 0)
# Direct sources: usable only with their driver and the fields it needs.
writeLines(c("DIRECTDB:ora,direct-oracle,srv,,me,pa\\,ss", "DIRECTDB:db2,direct-db2,srv,db,me,pw",
	"DIRECTDB:tds,direct-sql,srv,,me,pw"), ".Prefs/datasources.ini")
.Call("s_IsDirectDBSource", "ora", T)
.Call("s_IsDirectDBSource", "db2", F)
.Call("s_IsDirectDBSource", "db2", T)
.Call("s_IsDirectDBSource", "ORA", F)
.Call("s_DirectDBDecodeConnectionString", "DIRECTDB:ora,direct-oracle,srv,,me,pa\\,ss")
.Call("s_DirectDBDecodeConnectionString", "DIRECTDB:db2,direct-db2,srv,db,me,pw")
.Call("s_DirectDBDecodeConnectionString", "DIRECTDB:x")
.Call("s_guiODBCGetSourceConnection", 0, "ora")
.Call("s_guiODBCGetSourceConnection", 0, "tds")
.Call("s_guiODBCGetSourceTables", 0, "db2", "DIRECTDB:db2,direct-db2,srv,db,me,pw", "normal")
.Call("s_guiODBCGetSources", 0, "source directdb")
# A DB2 import names the missing driver.
r <- try(importData(type = "direct-db2", odbcConnection = "DIRECTDB:db2,direct-db2,srv,db,me,pw", table = "t"))
# SQL Server and Sybase sources reach FreeTDS (nothing listens here), the
# database value holding ";DRIVER=" staying a value of its connection.
r <- try(importData(type = "direct-sql", odbcConnection = "DIRECTDB:tds,direct-sql,127.0.0.1,db;DRIVER=/no/such.so,me,pw", table = "t"))
r <- try(importData(type = "direct-sybase", server = "127.0.0.1", database = "db", user = "me", password = "pw", table = "t"))
