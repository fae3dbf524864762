# The robust time-series commands: the efficiency constants of Huber's psi
# and the bisquare (chb) and GM estimates of autoregressions (ar.gm).

# Constants for efficiency eff at the normal model with their second moments
# b and efficiencies; with eff = 0 and constants ch and cb, the moments and
# efficiencies of those; with no arguments, the table of 34 efficiencies.
chb <- function(eff, ch, cb, ...)
.S(chb(eff = if(missing(eff)) NULL else eff, ch = if(missing(ch)) NULL else ch, cb = if(missing(cb)) NULL else cb, ...))

# GM estimates of autoregressions of orders 1..order, with Mallows weights
# on the lagged values and Huber then bisquare weights on the residuals.
ar.gm <- function(x, order = 1, wsave = T, effgm, effloc, b = T, c = 4, chr = 1.5, cbr = 5, iterh = 4, iterb = 1, ...)
{
	if(!is.rts(x)) x <- rts(x)
	.S(ar.gm(x, order, wsave, effgm = if(missing(effgm)) NULL else effgm,
		effloc = if(missing(effloc)) NULL else effloc, b, c, chr, cbr, iterh, iterb, ...), "argm")
}
