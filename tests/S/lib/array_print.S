# Arrays of three and more extents print slice by slice.
array(1:12, c(2, 3, 2))
array(c(1.5, 2, 3, 4), c(2, 1, 2), list(c("a", "b"), "x", c("P", "Q")))
array(1:4, c(1, 2, 1, 2))
array(c("u", "v"), c(1, 1, 2))
# Dimnames with NULL components: numbers stand in for the missing labels.
array(1:4, c(1, 2, 2), list(NULL, NULL, c("P", "Q")))
array(1:4, c(1, 2, 2), list("r", NULL, NULL))
# Raw bytes print as pairs of hexadecimal digits.
rawFromHex("00ff1a")
rawFromAscii("Hi!")
raw(3)
