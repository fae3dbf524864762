# brush, spin, rdpen, printgraph and the device modes through the graphics
# pipe, whose peer program logs what it receives and answers from a script:
# the scaled columns, the labels given or made, the chosen cases (2, 5) as
# the value, a count of nrow + 1 and a case outside the rows refused with
# the pipe kept in step, the pen's points and a count past the most asked
# refused, the print-graph line and the mode requests.
dir <- tempfile("pipe")
log <- paste(dir, "log", sep = ".")
answers <- paste(dir, "script", sep = ".")
cat("pick 2 2 5", "pick 1 9", "chosen 7", "pen 2", "pen 3", sep = "\n", file = answers)
setenv(c(paste("GRAPHICS_PIPE_PEER_LOG", log, sep = "="),
	paste("GRAPHICS_PIPE_PEER_SCRIPT", answers, sep = "=")))
graphics.pipe(getenv("KELB_GRAPHICS_PIPE_PEER"))
brush(cbind(1:6, 6:1, c(2, 2, 2, 2, 2, 2)), hist = T)
r <- try(brush(cbind(1:6, 6:1), spin = F, rowlab = letters[1:6]))
r <- try(brush(cbind(1:6, 6:1), spin = F))
spin(cbind(1:3, c(10, 20, 30), 5), collab = c("a", "b", "c"), type = "o")
rdpen(2)
r <- try(rdpen(2))
textmode()
graphicsmode()
redraw()
printgraph(file = "out.ps", width = 7.5, horizontal = F, method = "postscript", command = "lpr")
# The hook gives the results the program answers; the values given stay
# as they were, whatever the program answers for them.
v <- c(1.5, 2.5)
.Hook(7, v, c(0, 0, 0))
v
dev.off()
received <- readLines(log)
received[is.element(substring(received, 1, 2), c("b ", "r ", "Q ", "m ", "d", "s "))]
