# The character printer's pages.  With the user coordinates set to cells
# (7.2 and 12 points per column and row), lines land on known cells: the
# four Bresenham cases (one given right to left), both ends of a vertical
# and a horizontal line, centred text that later dots pass around, and a
# character put over a dot.  A file gets a form feed before each printed
# page and one at the end; an untouched page prints nothing; standard
# output gets no form feeds.  The expected pages come from
# printer_pages_golden.py (a newline is added to the
# file so that its last line, the final form feed, reads whole).  A page that cannot be held, or a file that
# cannot be opened, is an error before anything is opened.
cells <- function(w, h) .Set.pic(transformation = c(7.2, 0, 0, 12, 0, 0), clip = c(0, 0, w - 1, h - 1))
f <- tempfile("prt")
printer(30, 12, file = f)
old <- cells(30, 12)
.Lines(c(0, 9), c(0, 4))
.Lines(c(0, 9), c(11, 7))
.Lines(c(12, 15), c(0, 9))
.Lines(c(17, 19), c(11, 2))
.Lines(c(29, 20), c(0, 4))
.Lines(c(22, 22), c(10, 5))
.Text(25, 8, "XY", 0.5)
.Lines(c(22, 28), c(8, 8))
.Lines(c(24, 28), c(6, 6))
.Text(2, 1, "o", 0.5)
.Eject()
.Eject()
old <- cells(30, 12)
.Lines(c(0, 0), c(0, 0))
dev.off()
printer(30, 12)
old <- cells(30, 12)
.Lines(c(0, 0), c(0, 0))
.Lines(c(29, 29), c(11, 11))
dev.off()
r <- try(printer(0, 10))
r <- try(.C("printer", as.integer(70000), as.integer(70000), "", as.integer(0)))
r <- try(printer(file = "/no/such/directory/page.txt"))
dev.cur()
cat("\n", file = f, append = T)
cat(gsub("\014", "<FF>", readLines(f)), sep = "\n")
