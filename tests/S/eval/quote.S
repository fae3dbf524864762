# Quote gives back its argument unevaluated; a named argument comes back
# as an "=" node.
Quote(x + 1)
e <- Quote(a = b)
e
mode(e)
e[[1]]
e[[2]]
