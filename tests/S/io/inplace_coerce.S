# scan reads widths and strip.white as integers: the caller's double and
# logical vectors keep their mode and values.
tf <- tempfile()
cat("ab cd\nef gh\n", file = tf)
wd <- as.double(c(2, 3))
r <- scan(tf, what = list("", ""), widths = wd)
r
c(storage.mode(wd), wd == c(2, 3))
sw <- c(T, F)
r <- scan(tf, what = list("", ""), strip.white = sw)
c(storage.mode(sw), sw)
unlink(tf)
