# The printer and pic devices writing into a command: the command gets the
# page and the picture whole.  A command that has stopped reading is the S
# error of the device when it next writes (printer: at the eject, and the
# device stays, drawing nothing, until dev.off(); pic: at the open, which
# then leaves no device).
g <- tempfile("prt")
printer(20, 12, file = paste("cat >", g), command = T)
.Lines(c(0.1, 0.9), c(0.5, 0.5))
dev.off()
cat("\n", file = g, append = T)
gsub("\014", "<FF>", readLines(g))
printer(20, 12, file = "exit 0", command = T)
.Lines(c(0.1, 0.9), c(0.5, 0.5))
r <- sleep(1)
r <- try(.Eject())
dev.cur()
.Lines(c(0.1, 0.9), c(0.5, 0.5))
dev.off()
dev.cur()
r <- try(pic("exit 0", command = T))
dev.cur()
h <- tempfile("pic")
pic(paste("cat >", h), command = T)
.Lines(c(0.1, 0.9), c(0.5, 0.5))
dev.off()
readLines(h)
