# The graphical front end's own graph window as a device: every drawing is
# a message to the front end.  Only the graphical client can open it; the
# three words are passed to the front end as they are.
frontend.graph <- function(a = 0, b = 0, c = 0)
{
	for(w in list(a, b, c))
		if(!is.numeric(w) || length(w) != 1 || is.na(w))
			stop("the window's words must be single numbers")
	invisible(.C("S_zarn_device", as.integer(a), as.integer(b), as.integer(c))[[1]])
}
