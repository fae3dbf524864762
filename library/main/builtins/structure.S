# The structure of objects: length, names, attributes, dim and dimnames,
# components by name, class, levels, tsp and mode.  The readers are calls
# of the extraction switchboard, the replacements calls of the replacement
# switchboard, each with the index of its operation (the same index the
# replacement f(x) <- value reaches the switchboard with).

length <- function(x)
.Internal(length(x), "S_extract", T, 6)

"length<-" <- function(x, value)
.Internal("length<-"(x, value), "S_replace", T, 6)

names <- function(x)
.Internal(names(x), "S_extract", T, 8)

"names<-" <- function(x, value)
.Internal("names<-"(x, value), "S_replace", T, 8)

attr <- function(x, which)
.Internal(attr(x, which), "S_extract", T, 4)

"attr<-" <- function(x, which, value)
.Internal("attr<-"(x, which, value), "S_replace", T, 4)

attributes <- function(x)
.Internal(attributes(x), "S_extract", T, 14)

"attributes<-" <- function(x, value)
.Internal("attributes<-"(x, value), "S_replace", T, 14)

dim <- function(x)
.Internal(dim(x), "S_extract", T, 10)

"dim<-" <- function(x, value)
.Internal("dim<-"(x, value), "S_replace", T, 10)

dimnames <- function(x)
.Internal(dimnames(x), "S_extract", T, 11)

"dimnames<-" <- function(x, value)
.Internal("dimnames<-"(x, value), "S_replace", T, 11)

tsp <- function(x)
.Internal(tsp(x), "S_extract", T, 12)

"tsp<-" <- function(x, value)
.Internal("tsp<-"(x, value), "S_replace", T, 12)

levels <- function(x)
.Internal(levels(x), "S_extract", T, 13)

"levels<-" <- function(x, value)
.Internal("levels<-"(x, value), "S_replace", T, 13)

mode <- function(x)
.Internal(mode(x), "S_extract", T, 5)

"mode<-" <- function(x, value)
.Internal("mode<-"(x, value), "S_replace", T, 5)

storage.mode <- function(x)
.Internal(storage.mode(x), "S_extract", T, 15)

"storage.mode<-" <- function(x, value)
.Internal("storage.mode<-"(x, value), "S_replace", T, 15)

# x$name: the parser hands the component name over as a string.
"$" <- function(x, name)
.Internal(x$name, "S_extract", T, 7)

"$<-" <- function(x, name, value)
.Internal("$<-"(x, name, value), "S_replace", T, 7)

class <- function(x)
.Internal(class(x), "S_class", T, 0)

"class<-" <- function(x, value)
.Internal("class<-"(x, value), "S_class", T, 16)

oldClass <- function(x)
.Internal(oldClass(x), "S_class", T, 2)

"oldClass<-" <- function(x, value)
.Internal("oldClass<-"(x, value), "S_class", T, 16)

# The mode test for the NULL mode.
is.null <- function(x)
.Internal(is.null(x), "Is_vector", T, 0)

# .Data with the attributes given by name: structure(1:6, dim = 2:3).  The
# attributes are set by attr<-'s own .Internal, so that an attribute
# refused is reported under the call of structure.
structure <- function(.Data, ...)
{
	attrib <- list(...)
	which <- names(attrib)
	if(length(attrib) == 0)
		return(.Data)
	if(is.null(which))
		stop("attributes to structure() must be named")
	for(i in 1:length(attrib)) {
		name <- which[i]
		if(name == "")
			stop("attributes to structure() must be named")
		.Data <- .Internal("attr<-"(.Data, name, attrib[[i]]), "S_replace", T, 4)
	}
	.Data
}
