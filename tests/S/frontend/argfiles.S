# Argument files read back as lists: a first line "Function name", then
# "key value" lines; the last-arguments file is "__last.arg" in the
# directory S_LASTARGDIR names (here a file, so the current directory).
cat("function lm\nformula  y ~ x  \t\ndata\tcars\nweights\n\n", file = "lm.arg")
read.argfile("lm.arg", "lm")
read.argfile("lm.arg", "lm.fit", status = T)
read.argfile("lm.arg", "lmx", status = T)
read.argfile("lm.arg", "lmx")
cat("Function lm\nformula y ~ x", file = "cut.arg")
read.argfile("cut.arg", "lm", status = T)
cat("Fun lm\n", file = "bad.arg")
read.argfile("bad.arg", "lm", status = T)
cat("", file = "empty.arg")
read.argfile("empty.arg", "lm", status = T)
read.argfile("none.arg", "lm", status = T)
try(argument.dialog("f", "x"))
try(simulate.keystrokes("x"))
{
	cat("x\n", file = "plain")
	setenv("S_LASTARGDIR=plain")
	cat("FUNCTION glm\nfamily binomial\n", file = "__last.arg")
	print(read.argfile("__LAST.ARG", "glm"))
}
