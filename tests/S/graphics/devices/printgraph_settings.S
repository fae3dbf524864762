# printgraph() builds the parameter line and hands it to the device's save
# operation (the recorder logs it): every setting given is the line of
# eight integers and five quoted strings; settings not given are -1, print
# is on when no file is named; a quote or a backslash in a string is
# refused, since the line has no escape; a paper name is cut to its field.  The environment
# supplies the defaults: accepted values by their first characters
# ("posterior" is postscript, "landscapes" landscape), others give the
# three message lines and the unset value.  A device without the save
# operation refuses.  With debug on, the line also goes to standard error
# (last, since standard error is not ordered with the log).
r <- try(printgraph())
recorder()
printgraph(horizontal = T, print = T, dpi = 300, maximize = F, width = 8.5, height = 11,
	method = "postscript", command = "lpr", paper = "letter")
r <- try(printgraph(file = "graph.ps", method = "say \"x\" \\ y"))
printgraph(paper = paste(rep("a", 33), collapse = ""))
r <- try(printgraph(horizontal = "yes"))
r <- try(printgraph(colour = 2))
setenv(c("S_PRINTGRAPH_METHOD=posterior", "S_PRINT_ORIENTATION=landscapes", "S_LASERJET_DPI=150",
	"S_POSTSCRIPT_PRINT_COMMAND=lpr -Pnear"))
printgraph()
setenv(c("S_PRINTGRAPH_METHOD=laserjet4", "S_LASERJET_PRINT_COMMAND=lp -dfar"))
printgraph()
setenv(c("S_PRINTGRAPH_METHOD=PostScript", "S_LASERJET_DPI=600", "S_PRINT_ORIENTATION=upright",
	"S_PRINTGRAPH_ONEFILE=maybe"))
printgraph()
.env.int("envonefile")
setenv("S_PRINTGRAPH_ONEFILE=no")
.env.int("envonefile")
{
	x <- printgraph(debug = T, file = "a.ps")
}
