# The calls of the frames, as sys.call and sys.calls give them, while a
# nested replacement runs a method: the user's assignment stands for the
# step the evaluator builds, so what S code keeps of it stays whole.  A
# data frame's replacement error raised from an outer frame, followed by a
# nested one, used to end the session.
d <- data.frame(a = 1:4)
r <- try(d$a <- 1:3)
l <- list(d = data.frame(a = 1:2))
r <- try(l$d$a <- 1:3)
r <- try(l$d$a <- 1:3)
l$d$a <- 3:4
l$d
"$<-.seen" <- function(x, name, value) {
	calls <- sys.calls()
	print(calls[[1]])
	unclass(x)
}
m <- list(x = structure(list(1), class = "seen"))
m$x$a <- 2
length(m$x)
r <- try(l$d$a <- 1:5)
m$x$a <- 3
"survived"
