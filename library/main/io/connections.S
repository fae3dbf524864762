# Connections: making, opening, reading, writing and closing them, raw
# binary data, and the readers and monitors of the event loop.

# Without a description: a temporary file, open both ways, that has no name.
file <- function(description, open = "", blocking = T)
{
	if(missing(description)) .Internal(file(), "S_pipe", T, 10)
	else .Internal(file(description, open, blocking), "S_pipe", T, 10)
}

pipe <- function(description, open = "", blocking = T)
.Internal(pipe(description, open, blocking), "S_pipe", T, 0)

fifo <- function(description, open = "", blocking = F)
{
	if(missing(description)) .Internal(fifo(), "S_pipe", T, 20)
	else .Internal(fifo(description, open, blocking), "S_pipe", T, 20)
}

textConnection <- function(object)
.Internal(textConnection(object), "S_pipe", T, 30)

fdConnection <- function(fd, open = "r", blocking = T)
.Call("S_fd_connection", as.integer(fd), open, blocking)

# Opens a connection made earlier; its class and description are kept.
open <- function(con, open = "r", blocking = T)
.Internal(open(con, open, blocking), "S_pipe", T, 40)

# Closes the directions named in type; TRUE when nothing stays open.
close <- function(con, type = "rw")
.Internal(close(con, type), "S_pipe", T, 3)

isOpen <- function(con, rw = "")
.Internal(isOpen(con, rw), "S_pipe", T, 7)

readLines <- function(con = stdin(), n = -1, ok = T)
.Internal(readLines(con, n, ok), "S_pipe", T, 2)

writeLines <- function(text, con = stdout(), sep = "\n")
invisible(.Internal(writeLines(text, con, sep), "S_pipe", T, 1))

# Moves to where (from the start, the current position or the end) and
# returns the position before the move; with no where only reports it.
seek <- function(con, where = numeric(), origin = "start", rw = "")
{
	if(length(where))
		where <- c(where, match(origin, c("start", "current", "end")) - 1)
	.Internal(seek(con, where, rw), "S_pipe", T, 6)
}

flush <- function(con)
.Internal(flush(con), "S_pipe", T, 51)

pushBack <- function(data, connection, newLine = T)
invisible(.Call("s_c_push_back", data, connection, newLine))

pushBackLength <- function(connection)
.Internal(pushBackLength(connection), "S_pipe", T, 9)

stdin <- function()
.Internal(stdin(), "S_pipe", T, 100)

stdout <- function()
.Internal(stdout(), "S_pipe", T, 101)

stderr <- function()
.Internal(stderr(), "S_pipe", T, 102)

# The values of an atomic vector as raw bytes: what gives the mode, and a
# negative length reads everything that is left.
readRaw <- function(con, what = numeric(), length = -1)
.Internal(readRaw(con, what, length), "S_raw_io", T, 0)

writeRaw <- function(data, con = stdout())
invisible(.Internal(writeRaw(data, con), "S_raw_io", T, 1))

# Readers: FUN(argument) runs as a task whenever input arrives on the
# connection; end is evaluated when the reader is dropped.
reader <- function(connection, FUN, end = NULL, argument = connection)
.Call("set_s_reader", connection, FUN, end, argument)

# The readers in service order: their tags, connections and functions.
readers <- function()
{
	n <- .Call("s_get_max_reader")
	value <- vector("list", n)
	if(n > 0) for(i in 1:n)
		value[[i]] <- .Call("get_s_reader", i)
	value
}

dropReader <- function(x = NULL)
.Call("drop_s_reader", x)

# Monitors: FUN() runs as a task after wait seconds.
monitor <- function(wait, FUN, end = NULL)
.Call("s_set_monitor", wait, FUN, end)

resetMonitor <- function(wait = numeric())
.Call("s_reset_monitor", wait)

dropMonitor <- function(id = 0)
.Call("s_drop_monitor", id)

nextEvent <- function()
.Call("s_next_event")

sleep <- function(seconds)
.Call("s_c_sleep", seconds)
