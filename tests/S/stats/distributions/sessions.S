# What the distribution functions refuse, and the seed across sessions; each
# case runs in a session of its own (a problem ends a script), in one
# project so that a committed .Random.seed is seen by the next session.
session <- function(text)
	invisible(system(paste("echo '", text, "' >case.S; S_SILENT_STARTUP=1 /proc/$PPID/exe /BATCH case.S 2>&1 | grep -v '^Task of batch file'", sep = "")))
# A new project draws from the seed the main library holds; its first draw
# stores a seed of its own.
session("exists(\".Random.seed\", where = 1); runif(1) * 2^31; exists(\".Random.seed\", where = 1); length(.Random.seed); all(.Random.seed < 64)")
session("pnorm(1, \"a\")")
session("qnorm(list())")
session("rnorm(NA)")
session("rnorm(-2)")
session("rnorm(integer(0))")
session("pstab <- function(q, index, skew) .Internal(pstab(q, index, skew), \"S_pfuns\", T, 10); pstab(1, 1, 0)")
session("pnorm(1, 0, 1, 2) ; 1")
session(".Random.seed <- c(1:11, 64)")
session(".Random.seed <- 1:11; runif(1)")
session("set.seed(5); runif(2)")
session("runif(2)")
session("set.seed(5); invisible(runif(2)); runif(2)")
session("sample(3, 4)")
session("sample(3, 2, prob = c(1, 0, 0))")
session("sample(3, -1)")
session(".C(\"fseedi_\"); .C(\"fseedo_\"); .C(\"ranu_\", double(1))")
session("fisher.test(matrix(1:22, 11))")
session("fisher.test(matrix(c(3, 1, 0, 1, 4, 2, 0, 2, 5, 2, 1, 1), 3), entries = 2)")
