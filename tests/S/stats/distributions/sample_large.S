# Draws from 1:n past 2^31 - 1: whole numbers within 1..n, spread evenly
# over 100 equal slices of the range and over the 64 values of the low six
# bits (one 31-bit uniform value scaled to 2^40 gives only multiples of
# 2^9); the critical chi-square values, at 0.001, are printed by
# sample_large_reference.py.  Then the numbers sample refuses.
set.seed(1)
chisq <- function(counts) {
	e <- sum(counts)/length(counts)
	sum((counts - e)^2/e)
}
for(n in c(1e10, 2^40)) {
	x <- sample(n, 20000, replace = T)
	print(c(is.double(x), all(x >= 1 & x <= n & x == floor(x))))
	print(c(chisq(tabulate(ceiling(x/(n/100)), 100)) < 148.23,
		chisq(tabulate((x - 1) %% 64 + 1, 64)) < 103.44))
}
x <- sample(2^53, 1000)
c(length(unique(x)), all(x >= 1 & x <= 2^53))
sample(2^31 - 1, 3) <= 2^31 - 1
is.integer(sample(2^31 - 1, 3))
sample(-Inf, 1)
r <- try(sample(NaN, 2))
r <- try(sample(Inf, 2))
r <- try(sample(as.numeric(NA)))
r <- try(sample(2.5))
r <- try(sample(1e300, 2))
r <- try(sample(2^53 + 2, 2))
r <- try(sample(1e10))
