# Integer and logical arithmetic: recycling, overflow, integer division and
# the modes of the results.  Integer overflow gives NA with one "NAs
# generated" per call; piped, each task prints its own warnings at its end
# (arith.piped.out).
i7 <- as.integer(7)
i2 <- as.integer(2)
(1:6) + (1:2)
as.integer(2147483647) + as.integer(1)
c(as.integer(2147483647), i2) + as.integer(1)
-i7 %/% i2
-i7 %% i2
i7 %% -i2
is.integer(-i7 %/% i2)
-7.5 %/% 2
TRUE + TRUE
is.integer(TRUE + TRUE)
as.integer(5) / i2
is.integer(i7 / i2)
(1:6) * (1:3)
(1:4) - 1
(1:3) == c(1, 5, 3)
