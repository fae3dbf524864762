# Conversions to integer: infinities and values beyond the integers become
# NA, counted in the one warning of the call, never a saturated number;
# values in range truncate toward zero.  One task, so that batch and piped
# runs print the warnings at the same place.
{
	print(as.integer(c(3e9, -3e9, Inf, -Inf, 1e300, 2147483647, -2147483647, 2.9, -2.9, NA)))
	print(as.integer(c("3e9", "-3e9", "Inf", "-Inf", " 12", "x")))
	print(as.integer(as.single(c(3e9, 7.5))))
	print(as.integer(complex(real = 3e9, imaginary = 1)))
	y <- c(1.5, -3e9)
	storage.mode(y) <- "integer"
	print(y)
	print(is.na(y))
	r <- try(seq(1, by = 1, length = 3e9))
}
