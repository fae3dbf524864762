# The summary functions of any number of arguments, with removal of missing
# values; and the tests for missing, not-a-number and infinite values.

max <- function(..., na.rm = F) .Internal(max(..., na.rm = na.rm), "do_summary", T, 114)
min <- function(..., na.rm = F) .Internal(min(..., na.rm = na.rm), "do_summary", T, 115)
sum <- function(..., na.rm = F) .Internal(sum(..., na.rm = na.rm), "do_summary", T, 116)
prod <- function(..., na.rm = F) .Internal(prod(..., na.rm = na.rm), "do_summary", T, 117)
range <- function(..., na.rm = F) .Internal(range(..., na.rm = na.rm), "do_summary", T, 118)
any <- function(..., na.rm = F) .Internal(any(..., na.rm = na.rm), "do_summary", T, 119)
all <- function(..., na.rm = F) .Internal(all(..., na.rm = na.rm), "do_summary", T, 120)

# The body is the .Internal call alone, so a call takes the quick road
# (no frame); an object with a class reaches its method first.
is.na <- function(x) .Internal(is.na(x), "S_na_funs", T, 0)

# A factor's flags are those of its codes, without the class: a factor that
# carries contrasts or names besides its levels would otherwise keep its
# class on the flags.
is.na.factor <- function(x) is.na(unclass(x))

# Marks the elements that value selects (indices, names or logical flags) as
# missing; x keeps its attributes, as any assignment to its elements.
"is.na<-" <- function(x, value)
{
	x[value] <- NA
	x
}

which.na <- function(x) .Internal(which.na(x), "S_na_funs", T, 1)
which.nan <- function(x) .Internal(which.nan(x), "S_na_funs", T, 2)
is.nan <- function(x) .Internal(is.nan(x), "S_na_funs", T, 3)
which.inf <- function(x) .Internal(which.inf(x), "S_na_funs", T, 4)
is.infinite <- function(x) .Internal(is.infinite(x), "S_na_funs", T, 5)

# Neither missing nor infinite; never for data that are not numbers.  The
# flags keep x's dim and names, as those of is.na do.
is.finite <- function(x)
{
	value <- is.na(x)
	if(!any(mode(x) == c("numeric", "logical", "complex"))) value[] <- F
	else value[] <- !value & !is.infinite(x)
	value
}
anyMissing <- function(x) .Internal(anyMissing(x), "S_na_funs", T, 9)
