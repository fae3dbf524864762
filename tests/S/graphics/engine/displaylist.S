# Display lists from S: two lines with a colour change between them record
# INITPAR, LINES, DIFFPAR, LINES after a new page; the replay draws the same
# calls on a clean page; a copy to a page of other proportions draws them
# again; a copy onto itself keeps the page; an inhibited list is gone.
# By hand: the plot region of the 11 x 8.5 page (margins 5.1, 4.1, 4.1, 2.1
# lines of 70/300 inch) spans rasters 287..3153 by 357..2263.  Copied to an
# 8.5 x 11 page the picture fills the width, 8.5 x 6.568 inches, centred
# 664.77 rasters up: 0.0869697 x 2550 = 222, 0.955455 x 2550 = 2436,
# 664.77 + 0.14 x 1970.45 = 941, 664.77 + 0.887451 x 1970.45 = 2413.
polyline <- function(x, y) invisible(.Fortran("zlinsz", as.single(x), as.single(y), length(x)))
recorder()
invisible(.Fortran("zejecz"))
polyline(c(0, 1), c(0, 1))
invisible(.Fortran("amstfz", 10, as.single(3)))
polyline(c(0, 0.5, 1), c(1, 0, 1))
dev.displaylist()
dev.displaylist("draw")
dev.displaylist(verbose = F)
recorder(8.5, 11)
dev.copy(2)
dev.displaylist()
dev.copy(3)
dev.displaylist(verbose = F)
dev.displaylist("inhibit")
dev.displaylist()
r <- try(dev.copy(2))
r <- try(dev.copy(9))
