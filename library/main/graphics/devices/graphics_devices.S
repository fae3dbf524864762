# Graphics devices: the device table (dev.cur, dev.list, dev.set, dev.off,
# graphics.off ...), the display-list copy, asking before each new page, the
# menu, the recording device, and the low-level drawing and picture
# functions over the engine's graphics entry points.

dev.cur <- function()
.C("S_current_device", which = integer(1))$which

dev.next <- function(which = dev.cur())
.C("S_next_device", which = as.integer(which))$which

dev.prev <- function(which = dev.cur())
.C("S_prev_device", which = as.integer(which))$which

# The open devices other than the null device, in increasing order.
dev.list <- function()
{
	n <- dev.next(1)
	if(n == 1) return(integer(0))
	out <- n
	repeat {
		n <- dev.next(n)
		if(n <= out[length(out)]) break
		out <- c(out, n)
	}
	out
}

# which is one device number, else an error of the user's call.
.dev.number <- function(which)
{
	if(!is.numeric(which) || length(which) != 1 || is.na(which))
		.caller.stop(paste("which must be one device number, not",
			if(length(which) == 1) format(which) else paste(length(which), "values")))
	as.integer(which)
}

# A number that is no open device is warned about under the user's call,
# and the next open device is chosen.
dev.set <- function(which = dev.next())
{
	which <- .dev.number(which)
	if(which != 1 && !any(dev.list() == which)) {
		warning("No such device, setting device to next device")
		which <- dev.next(which)
	}
	.C("S_set_device", which)
	dev.cur()
}

# A number that is no open device (the null device 1 among them) is
# warned about under the user's call.
dev.off <- function(which = dev.cur())
{
	which <- .dev.number(which)
	if(!any(dev.list() == which))
		warning(paste("Device", which, "does not exist"))
	else .C("S_shutdown_device", which)
	invisible(dev.cur())
}

graphics.off <- function()
{
	for(which in rev(dev.list())) dev.off(which)
	invisible()
}

dev.status <- function()
invisible(.C("S_device_status"))

# Copies the display list of device which to the current device, fitted to
# its page, and draws it.
dev.copy <- function(which)
{
	.C("S_copy_displaylist", as.integer(which))
	.C("S_draw_displaylist")
	invisible(dev.cur())
}

# With ask given, asks (or stops asking) before each new page; the value is
# the previous setting.
dev.ask <- function(ask)
{
	old <- .C("S_set_graphics_ask", flag = as.integer(if(missing(ask)) 0 else as.logical(ask)))$flag
	if(missing(ask)) .C("S_set_graphics_ask", as.integer(old))
	old != 0
}

# Opens the device that options("device") names (a function or the name of
# one).  A graphics command that finds no device asks with quiet = T and
# reports the missing device under the user's call itself.
dev.start <- function(quiet = F)
{
	device <- options("device")[[1]]
	if(is.character(device) && length(device) == 1 && !is.na(device) && nchar(device) > 0) {
		f <- getFunction(device, mustFind = F)
		if(!is.null(f)) device <- f
	}
	if(!is.function(device)) {
		if(quiet) return(invisible(NULL))
		stop("No active graphics device")
	}
	device()
	invisible(dev.cur())
}

graphics.ask <- function(message = "Hit <return> to see next plot", which = "graphics_ask")
{
	cat(message)
	readLines(n = 1)
	invisible()
}

menu <- function(items, graphics = F, title = "")
.Internal(menu(items, graphics, title), "S_menu", T, 0)

# The recording device: a page of width x height inches whose operations
# each print a line naming the call and its arguments (echo = F keeps them
# quiet).  low = T gives a device of seek, line-to, put-char and query only,
# its points, lines and segments drawn by the generic operations.  answers
# names a file of scripted answers to read-pen and brush requests.
recorder <- function(width = 11, height = 8.5, echo = T, low = F, answers = "")
{
	.C(if(low) "S_recorder_low" else "S_recorder", as.single(width), as.single(height), as.integer(if(echo) 1 else 2))
	.C("S_recorder_answers", as.character(answers))
	invisible(dev.cur())
}

# The display list of the current device: dumped, started afresh, or
# switched off for good.
dev.displaylist <- function(action = "dump", verbose = T)
{
	switch(action,
		dump = .C("S_dump_displaylist", as.integer(verbose)),
		draw = .C("S_draw_displaylist"),
		init = .C("S_init_displaylist"),
		inhibit = .C("S_inhibit_displaylist"),
		stop("action must be one of \"dump\", \"draw\", \"init\", \"inhibit\""))
	invisible()
}

# ---- low-level operations on the current device ----

.Wrap <- function()
.Internal(.Wrap(), "S_gr_things", T, 1)

.Marks <- function(x, y, pch)
.Internal(.Marks(x, y, pch), "S_gr_things", T, 4)

.Lines <- function(x, y)
.Internal(.Lines(x, y), "S_gr_things", T, 5)

.Polygon <- function(x, y)
.Internal(.Polygon(x, y), "S_gr_things", T, 6)

.Text <- function(x, y, strings, adj = 0.5)
.Internal(.Text(x, y, strings, adj), "S_gr_things", T, 7)

.Segments <- function(x0, y0, x1, y1)
.Internal(.Segments(x0, y0, x1, y1), "S_gr_things", T, 8)

.Eject <- function()
.Internal(.Eject(), "S_gr_things", T, 9)

.Hook <- function(code, values, results)
{
	if(missing(results)) .Internal(.Hook(code, values), "S_gr_things", T, 12)
	else .Internal(.Hook(code, values, results), "S_gr_things", T, 12)
}

.Image <- function(x, y, z, zmin, zmax, blank)
.Internal(.Image(x, y, z, zmin, zmax, blank), "S_gr_things", T, 18)

# ---- pictures ----

.Begin.pic <- function()
.Internal(.Begin.pic(), "S_cur_pic", T, 1)

.End.pic <- function(x)
.Internal(.End.pic(x), "S_cur_pic", T, 0)

# Shows pictures on the current device.
.Show.pic <- function(...)
.Internal(.Show.pic(...), "S_gr_disp", T, 0)

# Sets picture parameters (named values); the value holds the former ones.
.Set.pic <- function(...)
.Internal(.Set.pic(...), "S_gr_set", T, 0)

# Queries picture parameters by name; with none, all ten.
.Get.pic <- function(...)
.Internal(.Get.pic(...), "S_gr_set", T, 1)

.Reset.pic <- function()
.Internal(.Reset.pic(), "S_gr_set", T, 3)
