# scan reads whole runs of its file's buffer: lines that cross the buffer's
# refills, a line far longer than the buffer, blank lines, NA and a last
# line without its newline give what a byte-at-a-time reading gave.
# Piped, each line is a task and prints its warnings at its end
# (scan_blocks.piped.out).
f <- "scan_blocks.txt"
cat(paste(1:3000 / 4, collapse = "\n"), "\n", sep = "", file = f)
x <- scan(f)
c(length(x), sum(x), x[c(1, 1024, 3000)])
cat(paste(1:5000, collapse = " "), "\n\n", "NA 7\n", "  8.5\t9", sep = "", file = f)
y <- scan(f)
c(length(y), sum(y[1:5000]), y[5001:5004])
cat("1,2,,4\n5,6,7,8", file = f)
scan(f, sep = ",")
unlink(f)
