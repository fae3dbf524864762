# The robust time-series commands: the efficiency constants of Huber's psi
# and the bisquare (chb).

# Constants for efficiency eff at the normal model with their second moments
# b and efficiencies; with eff = 0 and constants ch and cb, the moments and
# efficiencies of those; with no arguments, the table of 34 efficiencies.
chb <- function(eff, ch, cb, ...)
.S(chb(eff = if(missing(eff)) NULL else eff, ch = if(missing(ch)) NULL else ch, cb = if(missing(cb)) NULL else cb, ...))
