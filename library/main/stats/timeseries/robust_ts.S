# The robust time-series commands: the efficiency constants of Huber's psi
# and the bisquare (chb), GM estimates of autoregressions (ar.gm) and the ACM
# robust filter and smoothers under them (acm.filt, acm.ave, acm.smo).

# Constants for efficiency eff at the normal model with their second moments
# b and efficiencies; with eff = 0 and constants ch and cb, the moments and
# efficiencies of those; with no arguments, the table of 34 efficiencies.
chb <- function(eff, ch, cb, ...)
.S(chb(eff = if(missing(eff)) NULL else eff, ch = if(missing(ch)) NULL else ch, cb = if(missing(cb)) NULL else cb, ...))

# GM estimates of autoregressions of orders 1..order, with Mallows weights
# on the lagged values and Huber then bisquare weights on the residuals.
ar.gm <- function(x, order = 1, wsave = T, effgm, effloc, b = T, c = 4, chr = 1.5, cbr = 5, iterh = 4, iterb = 1, ...)
{
	.S(ar.gm(if(missing(x)) NULL else .acm.series(x), order, wsave, effgm = if(missing(effgm)) NULL else effgm,
		effloc = if(missing(effloc)) NULL else effloc, b, c, chr, cbr, iterh, iterb, ...), "argm")
}

# The series as a time series.  A call that gives no x or gm passes NULL
# in its place, and the command names the missing argument.
.acm.series <- function(x)
if(is.rts(x)) x else rts(x)

# The model's components the ACM commands read, as plain vectors.
.acm.model <- function(gm)
{
	if(!is.list(gm)) return(gm)
	gm <- gm[match(c("ar", "sinnov", "chat", "rmu"), names(gm), 0)]
	for(k in seq(along = gm)) gm[[k]] <- as.double(as.vector(gm[[k]]))
	gm
}

# The ACM robust filter of x under the autoregression gm (as ar.gm returns
# it), iter passes each re-estimating the model from the cleaned series.
acm.filt <- function(x, gm, s0 = 0, iter = 1, a = 2.5, b = 5, psiovw = T, bottom = T, saves1 = T, ...)
.S(acm.filt(if(missing(x)) NULL else .acm.series(x), if(missing(gm)) NULL else .acm.model(gm), s0, iter, a, b, psiovw, bottom, saves1, ...), "acmfl")

# The average of the ACM filter run forwards and backwards.
acm.ave <- function(x, gm, s0, iter = 1, a = 2.5, b = 5, psiovw = T, savesd = T, ...)
.S(acm.ave(if(missing(x)) NULL else .acm.series(x), if(missing(gm)) NULL else .acm.model(gm), s0 = if(missing(s0)) NULL else s0, iter, a, b, psiovw, savesd, ...), "acmav")

# The ACM robust fixed-interval smoother.
acm.smo <- function(x, gm, s0, iter = 1, a = 2.5, b = 5, psiovw = T, savesd = T, ...)
.S(acm.smo(if(missing(x)) NULL else as.vector(unclass(x)), if(missing(gm)) NULL else .acm.model(gm), s0 = if(missing(s0)) NULL else s0, iter, a, b, psiovw, savesd, ...), "acmsm")
