# The seed is read as an integer: the caller's double keeps its value and
# the seed it gives is that of its integer part.
sd <- 3.5
set.seed(sd)
u <- runif(2)
c(storage.mode(sd), sd == 3.5)
set.seed(3)
all.equal(u, runif(2))
{
	s <- as.double(c(7, 8))
	set.seed(s)
	c(storage.mode(s), s == c(7, 8))
}
