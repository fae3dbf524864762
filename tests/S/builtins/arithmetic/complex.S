# The parts, modulus, argument and conjugate of complex data, and complex()
# building numbers from parts or from modulus and argument.
# Missing elements: NA parts; the modulus is NaN when the only missing part
# is a NaN, NA when a part is NA; the conjugate leaves them alone.
z <- c(1+2i, NA, 3-4i, -1)
Re(z)
Im(z)
Mod(z)
# atan2(2, 1) and atan2(-4, 3) by Python's math module.
Arg(z) == c(1.1071487177940904, NA, -0.9272952180016122, pi)
Arg(c(1i, -1i, 0)) == c(pi/2, -pi/2, 0)
Conj(z)
nan <- complex(real = 0/0, imaginary = 1)
c(is.na(Mod(nan)), is.nan(Mod(nan)), is.nan(Mod(NA + 0i)), is.nan(Re(nan)))
is.nan(Conj(complex(real = 1, imaginary = 0/0)))
# dim, dimnames and names stay, for complex and other data.
m <- matrix(c(1+2i, 3-1i, NA, 4i), 2, dimnames = list(c("a", "b"), c("x", "y")))
Re(m)
Im(m)
Mod(m)
Arg(matrix(c(1i, -1i), 1))
Conj(m)
Re(matrix(1:4, 2))
storage.mode(Re(matrix(1:4, 2)))
Im(matrix(c(1, NA, 3, 4), 2))
Mod(c(u = as.integer(-3), v = NA))
Arg(c(a = -1, b = 1, c = 0))
Conj(c(a = 1, b = 2))
# complex(): zeros, parts recycled to the longest (length.out included),
# an empty part 0, infinite parts kept, and modulus with argument.
complex(3)
complex(length = 2)
complex()
complex(real = 1:3, imaginary = -1)
complex(length.out = 4, real = 1:2, imaginary = c(1, 2, 3))
complex(imaginary = 2)
complex(0, real = numeric(0))
inf <- complex(real = 1, imaginary = -Inf)
c(Re(inf), Im(inf))
complex(modulus = c(1, 2, 3), argument = 0)
complex(modulus = 2, argument = c(0, pi))[1]
Re(complex(modulus = 2, argument = pi))
Mod(complex(modulus = 2, argument = pi/3) - (1 + sqrt(3) * 1i)) < 1e-15
Mod(complex(argument = c(pi/2, -pi/2)) - c(1i, -1i)) < 1e-16
complex(length.out = 2, modulus = 3)
