# Help on the console: the topic's text from the .Help directory of a
# chapter on the search list, keywords unmasked through the help file's
# mask file (foo.chm -> foo.hmx), and a plain answer for a missing topic.
unix("mkdir -p chap/.Data/.Help", output.to.S = F)
cat("mytopic: the text of a topic\n\nUSAGE:\n  mytopic(x)\n", file = "chap/.Data/.Help/mytopic")
cat("plot.default: the default method\n", file = "chap/.Data/.Help/plot.default")
attach(paste(getwd(), "/chap", sep = ""))
?mytopic
help("mytopic")
help(figure9, file = "foo.chm")
cat("figure9\tplot.default\nfit9\tzq.fit\n", file = "foo.hmx")
help(figure9, file = "foo.chm")
help(figure9, file = "FOO.CHM")
help(fit9, file = "foo.chm")
help(nothing.here)
?"also.missing"
# A mask that stops at its third line keeps the two before it, and warns
# (the warning comes at the end).
{
	cat("a\tplot.default\nb\tmytopic\nno tab here\ncc9\tmytopic\n", file = "bar.hmx")
	help(b, file = "bar.chm")
	help(cc9, file = "bar.chm")
}
