# The pic device's picture text.  With the user coordinates set to inches
# (72 points to the unit) a line to (1, 2) of line type 4 is "line dashed
# 0.25 to 1,2", line type -2 is dotted 0.5, types 0 and 1 plain; a wide
# line is wrapped in point-size requests; centred text has no
# justification words, left and right text "ljust with .e" and "rjust with
# .w"; quotes and backslashes in a label become troff's own characters, so
# no label can end pic's string; vertical text comes as single upright
# characters from the top down, blanks and characters outside the clip
# dropped; an eject of an empty page writes nothing, of a drawn one a new
# picture; close restores troff's point size.
inches <- function() .Set.pic(transformation = c(72, 0, 0, 72, 0, 0), clip = c(0, 0, 6, 3))
f <- tempfile("pic")
pic(f)
old <- inches()
.Eject()
.Lines(c(0, 1), c(0, 2))
old <- .Set.pic(line.type = 4)
.Lines(c(0, 1), c(0, 2))
old <- .Set.pic(line.type = -2)
.Lines(c(0, 1), c(0, 2))
old <- .Set.pic(line.type = 0, line.width = 2)
.Lines(c(0, 1), c(0, 2))
old <- .Set.pic(line.type = 1, line.width = 1)
.Text(3, 1, "centre", 0.5)
.Text(3, 1.5, "left", 0)
.Text(3, 2, "right", 1)
.Text(3, 2.5, "say \"hi\" \\ back", 0.5)
.Eject()
old <- .Set.pic(rotation = 90)
.Text(5, 2, "a b", 0.5)
.Text(5, 2.95, "top", 0.5)
dev.off()
x <- readLines(f)
x
r <- try(pic())
r <- try(pic("/no/such/directory/plot.pic"))
r <- try(pic(f, pointsize = -1))
dev.cur()
