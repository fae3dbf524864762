# A routine that writes outside an argument is refused with a report that
# names the routine, the argument, its mode and length; the caller's
# objects keep their values and the session goes on sound.  c(1, 2, 3) is
# integer here, so handing it to a routine taking double * is the classic.
lib <- paste(getenv("S_HOME"), "/../tests/ffi_libs/kelbtest_c.so", sep = "")
dyn.load(lib)
report <- function(expr) cat(try(expr, silent = T)$message, "\n", sep = "")
x <- c(1, 2, 3)
report(.C("ff_scale", x, length(x), 2.5))
x
flags <- c(T, F)
report(.C("ff_scale", flags, length(flags), 2.5))
flags
report(.C("ff_scale", integer(0), 1:1, 2.5))
s <- c("a", "b")
report(.C("ff_name_all", s, 3:3))
s
report(.C("ff_copy_text", "a"))
report(.C("ff_write_before", 1:3))
# In place under COPY=F: refused, the local keeps its values.
in.place <- function() {
	v <- c(5, 6)
	report(.C("ff_scale", v, 2:2, 2.5, COPY = c(F, T, T)))
	v
}
in.place()
# Within bounds the results come back as before, in place too.
.C("ff_scale", as.double(x), length(x), 2.5)[[1]]
.C("ff_name_all", s, 2:2)[[1]]
.C("ff_copy_text", c("a text long enough", "b"))[[1]]
doubled <- function() {
	v <- as.double(c(5, 6))
	.C("ff_scale", v, 2:2, 2.5, COPY = c(F, T, T))
	v
}
doubled()
# Many refused calls leave the storage whole.
for (i in 1:200) r <- try(.C("ff_scale", 1:50, 50:50, 2.5), silent = T)
sum(unlist(lapply(1:2000, function(i) c(i, i))))
