# History search through the test front end, which matches lines holding
# the pattern and makes each run of consecutive matches a group.
lines <- c("plot(x)", "plot(y)", "lm(a)", "plot(z)", "plot(w)", "plot(v)")
history.search(lines, "plot")
history.search(lines, "plot", forward = F)
history.search(lines, "nothing")
history.search(lines, "lm", forward = F)
# Texts collected while the front end has the engine execute something.
invisible(.Call("S_BeginGUIExecute"))
.C("S_AddGUIErrorString", "a warning", as.integer(0))[[1]]
invisible(.C("S_AddGUIErrorString", "a warning", as.integer(0)))
invisible(.C("S_AddGUIErrorString", "another %s", as.integer(0)))
invisible(.C("S_AddGUIErrorString", "it failed", as.integer(1)))
{
	try(.Call("S_EndGUIExecute"))
	print(.C("S_get_time", integer(1))[[1]] > 1e9)
}
