# The HP-GL device's commands as the plotter gets them (escape shown as
# <ESC>, the label terminator as <ETX>): a plain open writes only "DF;RO0;"
# and the close "SP0;"; colours 25 and 26 select pens 1 and 2, colour 0
# pen 0; line types 5, 8 and 11 are patterns 4, 1, 4 of lengths 3, 2, 4 and
# line type 1 is solid "LT;"; a zero is labelled as the letter O; pens
# asked for by hand become plotter-selected on a file, and no pens means no
# "SP"; advancing the paper is half a page up to 8 inches wide, a full page
# beyond; escapes, rotation and a slow velocity add their commands; text
# turned 90 degrees sends its direction and its size once.
hp.text <- function(f)
{
	cat("\n", file = f, append = T)
	x <- gsub("\033", "<ESC>", readLines(f))
	gsub("\003", "<ETX>", x)
}
f <- tempfile("hp")
hpgl(f, width = 8, height = 6)
dev.off()
hp.text(f)
hpgl(f, width = 8, height = 6, pens = 1)
old <- .Set.pic(color = 25, line.type = 5)
.Lines(c(0.1, 0.9), c(0.1, 0.1))
old <- .Set.pic(color = 26, line.type = 8)
.Lines(c(0.1, 0.9), c(0.2, 0.2))
old <- .Set.pic(color = 0, line.type = 1)
.Lines(c(0.1, 0.9), c(0.3, 0.3))
old <- .Set.pic(color = 3, line.type = 11)
.Lines(c(0.1, 0.9), c(0.4, 0.4))
.Text(0.5, 0.5, "10", 0.5)
.Eject()
dev.off()
hp.text(f)
hpgl(f, width = 8, height = 6, pens = 0, advance = T)
.Lines(c(0.1, 0.9), c(0.1, 0.1))
.Eject()
dev.off()
hp.text(f)
hpgl(f, width = 10, height = 7, advance = T, escapes = T, rotate = T, velocity = 20)
old <- .Set.pic(rotation = 90)
.Text(0.5, 0.5, "up", 0.5)
.Eject()
dev.off()
hp.text(f)
r <- try(hpgl("/no/such/directory/plot.hp"))
r <- try(hpgl(f, width = 0))
r <- try(hpgl(f, colour = 2))
dev.cur()
