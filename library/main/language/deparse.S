# Deparsing: objects back to S source text.

# The lines of text for expr; short gives one line, cut if need be.
deparse <- function(expr, short = F)
.Internal(deparse(expr, short), "S_deparse", T, 0)

# Writes x as S source on file (standard output when "").
dput <- function(x, file = "")
invisible(.Internal(dput(x, file), "S_deparse", T, 1))
