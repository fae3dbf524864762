# Strings: searching and replacing by regular expressions, substrings,
# abbreviations, valid names, splitting into fields and case folding.
#
# Patterns are the engine's own regular expressions under the current
# syntax bits (regSyntax): by default \( \) group, \| alternates and + and ?
# are the operators.  With extended, grep and regexpr use the POSIX
# extended syntax of the C library instead.

# The syntax bits of the engine's regular expressions; with bits, sets them
# and gives the previous bits invisibly.
regSyntax <- function(bits)
{
	if(missing(bits)) return(.C("S_re_set_syntaxp", as.integer(-1))[[1]])
	invisible(.C("S_re_set_syntaxp", as.integer(bits))[[1]])
}

# The positions (or with value the strings) of text that the pattern matches.
grep <- function(pattern, text, value = F, extended = F)
{
	text <- as.character(text)
	if(extended) {
		# As the engine's own matcher: no pattern is an error, not a match.
		if(length(pattern) == 0) stop("No pattern given for matching")
		hit <- .Call("s_reg_match", as.character(pattern)[1], text, T, as.integer(0))
	}
	else hit <- .Call("s_regex_search", as.character(pattern), text)[seq(length = length(text))] > 0
	hit <- !is.na(hit) & hit
	if(value) text[hit] else seq(along = text)[hit]
}

# The 1-based position of the first match in each string (-1 without one),
# with the lengths of the matches as the attribute match.length.
regexpr <- function(pattern, text, extended = F)
{
	text <- as.character(text)
	n <- length(text)
	if(extended) {
		if(length(pattern) == 0) stop("No pattern given for matching")
		where <- .Call("s_reg_match", as.character(pattern)[1], text, T, as.integer(2))
		start <- where[seq(length = n)]
		len <- where[n + seq(length = n)] - start + 1
		missing <- is.na(text)
		start[is.na(start) & !missing] <- -1
		len[is.na(len) & !missing] <- -1
	}
	else {
		where <- .Call("s_regex_search", as.character(pattern), text)
		start <- where[seq(length = n)]
		len <- where[n + seq(length = n)]
	}
	attr(start, "match.length") <- len
	start
}

# The first match of the pattern in each string replaced; \1 to \9 in the
# replacement stand for the groups of the match, \0 for the whole of it.
sub <- function(pattern, replacement, x)
.Call("s_regex_replace", as.character(pattern), as.character(replacement), as.character(x), F)

# Every match replaced, as sub does with the first.
gsub <- function(pattern, replacement, x)
.Call("s_regex_replace", as.character(pattern), as.character(replacement), as.character(x), T)

# The characters first to last of each string (recycled to the longest
# argument); first may be a matrix of two columns, first and last.
substring <- function(text, first, last = 1000000)
{
	if(missing(last) && length(dim(first)) == 2 && dim(first)[2] == 2)
		return(.Call("s_substring_get", text, first, integer(0)))
	.Call("s_substring_get", text, first, last)
}

"substring<-" <- function(text, first, last = 1000000, value)
.Call("s_substring_repl", text, first, last, value)

# Abbreviations of at least minlength characters where they can be: blanks
# go, then lower-case vowels and then other lower-case letters from the
# ends of the words; the first letter of a word stays.  Named by the strings.
abbreviate <- function(names.arg, minlength = 4, use.classes = T)
{
	names.arg <- as.character(names.arg)
	value <- .Call("s_abb_names", names.arg, as.integer(minlength), as.logical(use.classes))
	names(value) <- names.arg
	value
}

# Valid names: leading blanks go, an X goes in front of an empty name or one
# that starts with a digit, and other characters than letters, digits and
# "." become ".".
make.names <- function(names)
{
	names <- as.character(names)
	names[is.na(names)] <- "NA"
	if(length(names) == 0) return(character(0))
	.C("make_names", names, length(names))[[1]]
}

# The fields of the strings as a list of character vectors, one per field
# (empty strings where a string has fewer).  With sep "" fields are
# separated by runs of white space; else by each first character of sep.
unpaste <- function(x, sep = " ")
{
	x <- as.character(x)
	x[is.na(x)] <- "NA"
	n <- length(x)
	if(length(sep) == 0 || is.na(sep[1]))
		stop(paste("sep must be a string, not", if(length(sep)) "NA" else "an empty vector"))
	white <- as.integer(sep == "")
	counts <- .C("S_cnt_flds_str", x, n, sep, white, counts = integer(n))$counts
	nfields <- max(c(1, counts))
	.C("S_unpaste", x, n, sep, white, as.integer(nfields), fields = vector("list", nfields))$fields
}

# For each string, its fields as a character vector (see unpaste).
strsplit <- function(x, split = "")
{
	x <- as.character(x)
	# The field counter reads the separator as text (a number would be
	# taken for a pointer to it).
	split <- as.character(split)
	if(length(split) == 0 || is.na(split[1]))
		stop(paste("split must be a string, not", if(length(split)) "NA" else "an empty vector"))
	n <- length(x)
	value <- vector("list", n)
	if(n == 0) return(value)
	counts <- .C("S_cnt_flds_str", x, n, split, as.integer(split == ""), counts = integer(n))$counts
	fields <- unpaste(x, split)
	for(i in 1:n) {
		if(is.na(x[i])) value[[i]] <- as.character(NA)
		else {
			v <- character(counts[i])
			for(k in seq(length = counts[i])) v[k] <- fields[[k]][i]
			value[[i]] <- v
		}
	}
	value
}

casefold <- function(x, upper = F)
if(upper) toupper(x) else tolower(x)

# The characters start to stop of each string, start and stop recycled to
# the strings; NA where a bound is.
substr <- function(x, start, stop)
{
	x <- as.character(x)
	n <- length(x)
	if(n == 0) return(character(0))
	start <- rep(as.integer(start), length.out = n)
	stop <- rep(as.integer(stop), length.out = n)
	value <- substring(x, start, stop)
	value[is.na(start) | is.na(stop)] <- NA
	value
}

# The characters start to stop replaced by those of value (recycled): no
# more than value has, never past the end, so each string keeps its length.
"substr<-" <- function(x, start, stop, value)
{
	n <- length(x)
	if(n == 0) return(x)
	text <- as.character(x)
	value <- rep(as.character(value), length.out = n)
	first <- pmax(rep(as.integer(start), length.out = n), 1)
	last <- pmin(rep(as.integer(stop), length.out = n), nchar(text), first + nchar(value) - 1)
	change <- !is.na(first) & !is.na(last) & first <= last
	if(any(change)) {
		t <- text[change]
		f <- first[change]
		l <- last[change]
		text[change] <- paste(substring(t, 1, f - 1), substring(value[change], 1, l - f + 1),
			substring(t, l + 1), sep = "")
	}
	x[] <- text
	x
}
