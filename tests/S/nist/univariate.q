# The NIST StRD univariate data sets: mean, variance and standard deviation
# as the number of correct digits (the log relative error, at most 15),
# against the certified values and against the exact values for the data
# as stored in double precision (NIST_EXACT: three numbers a set).  The
# second must be 13 at least everywhere; the first can be no better than
# the stored data allow (about 8 and 9 digits of the variance of NumAcc4
# and NumAcc3, whose deviations are a hundred-millionth of the values).
dir <- as.vector(getenv("NIST_UNIV"))
exact <- scan(as.vector(getenv("NIST_EXACT")))
sets <- c("PiDigits", "Lottery", "Lew", "Mavro", "Michelso",
	"NumAcc1", "NumAcc2", "NumAcc3", "NumAcc4")
correct.digits <- function(estimate, reference)
{
	if(estimate == reference) return(15)
	min(15, floor(-log10(abs(estimate - reference)/abs(reference))))
}
# The number that ends the line of the file.
certified.value <- function(lines, at)
{
	tokens <- scan(textConnection(lines[at]), what = "")
	as.numeric(tokens[length(tokens)])
}
fewest <- 15
cat("set values: certified digits of mean var sd; exact digits of mean var sd\n")
for(i in 1:length(sets)) {
	file <- paste(dir, "/", sets[i], ".dat", sep = "")
	lines <- readLines(file)
	y <- scan(file, skip = 60)
	s <- certified.value(lines, 42)
	estimates <- c(mean(y), var(y), sd(y))
	certified <- c(certified.value(lines, 41), s^2, s)
	best <- exact[3 * i - (2:0)]
	cd <- ed <- numeric(3)
	for(k in 1:3) {
		cd[k] <- correct.digits(estimates[k], certified[k])
		ed[k] <- correct.digits(estimates[k], best[k])
	}
	fewest <- min(fewest, ed)
	cat(sets[i], length(y), ":", cd, ";", ed, "\n")
}
cat("fewest exact digits:", fewest, if(fewest >= 13) "(at least 13)" else "(FEWER THAN 13)", "\n")
