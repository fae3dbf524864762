# mathtext and mathtext.margin as users call them: arguments checked and
# named in the errors, integer positions taken as doubles, expressions,
# calls, strings and numbers typeset, an expression nested deeper than the
# typesetter goes refused with an error (not a stack overflow), cex, font
# and srt left as they were also after that error, annotation without a
# device refused, and the warnings of malformed annotation (each once per
# call) and of a device without character metrics (cell words set to 0).
r <- try(mathtext(0.5, 0.5, expression(x)))
pdf.graph(object = "doc")
r <- try(mathtext(0.5, 0.5, expression(x), srt = "a"))
r <- try(mathtext("a", 0.5, expression(x)))
r <- try(mathtext(0.5, 0.5, expression(x), size = 2))
r <- try(mathtext(0.5, 0.5, sin))
r <- try(mathtext(0.5, 0.5, expression()))
r <- try(mathtext(NA, 0.5, expression(x)))
r <- try(mathtext.margin(expression(x), side = 5))
r <- try(mathtext.margin(expression(x), outer = "yes"))
mathtext(1, 0, expression(alpha^2 + over(1, n)))
mathtext(0, 1, quote(x[i]^2))
mathtext(0, 1, "a string")
mathtext(0, 1, 12)
mathtext.margin(expression(x^2), side = 1, line = 2)
mathtext.margin(quote(y[i]), side = 2, at = 0.5, las = 1)
mathtext.margin(expression(z), side = 4, outer = T)
par("cex"); par("font"); par("srt")
par(cex = 1.5, font = 3)
deep <- function(n) {
	e <- quote(x)
	for(i in 1:n) e <- substitute(f(a), list(a = e))
	mathtext(0.5, 0.5, e)
}
r <- try(deep(3000))
par("cex"); par("font"); par("srt")
{
	mathtext(0.1, 0.1, expression(hat(x, y)))
	mathtext(0.1, 0.1, expression(group("(", x)))
	mathtext(0.1, 0.1, expression(group("<", x, ")")))
	mathtext(0.1, 0.1, expression(bgroup(lfloor, x, ")")))
	mathtext(0.1, 0.1, expression(over(a)))
	mathtext(0.1, 0.1, expression(a == b == c))
	.Fortran("amstfz", 20, as.single(0))
	.Fortran("amstfz", 21, as.single(0))
	mathtext(0.1, 0.1, expression(over(a, b)))
	dev.off()
	nchar(doc) > 1000
}
