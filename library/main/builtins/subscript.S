# Subscripting: x[...], x[[...]] and their replacements, each one call of
# the extraction or replacement switchboard with its operation index
# (1 for [ and [<-, 3 for [[ and [[<-).

"[" <- function(x, ..., drop = T)
.Internal(x[..., drop = drop], "S_extract", T, 1)

"[[" <- function(x, ...)
.Internal(x[[...]], "S_extract", T, 3)

# The replacements are reached through x[...] <- value and x[[...]] <- value,
# and may also be called by name: "[<-"(x, i, value = v).
"[<-" <- function(x, ..., value)
.Internal("[<-"(x, ..., value), "S_replace", T, 1)

"[[<-" <- function(x, ..., value)
.Internal("[[<-"(x, ..., value), "S_replace", T, 3)
