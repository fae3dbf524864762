# Generic functions and their methods.  A generic's methods live in the
# meta-object "M#<name>" of a chapter's meta data (a list of class
# "methodsGeneric": the signature table, the definitions, the default, the
# name, the generic function and its group); the names of the chapter's
# generics are in its "Generics" meta-object.  The engine merges the M#
# objects of every attached chapter and selects a method by the classes of
# the signature arguments.

standardGeneric <- function(f)
.Call("S_c_use_method", f)

# Inside a method: calls the generic the method was selected for with the
# arguments given, or, with none, with the method's formal arguments as
# they now stand in its frame (those left missing stay missing).
callGeneric <- function(...)
{
	frame <- sys.parent()
	f <- get(".Generic", frame = frame)
	if(nargs()) return(get(f)(...))
	formals <- names(sys.function(frame))
	args <- list(as.name(f))
	for(a in formals[formals != ""]) {
		if(a == "...") args <- c(args, list(as.name(a)))
		else if(!eval(as.call(list(as.name("missing"), as.name(a))), frame)) {
			arg <- list(as.name(a))
			names(arg) <- a
			args <- c(args, arg)
		}
	}
	eval(as.call(args), frame)
}

# The meta-object of that name in the meta data of where; NULL when none.
.getMeta <- function(name, where = 1)
{
	if(.Internal(exists(name, "any", where, 1), "S_get", T, 11))
		unclass(.Internal(get(name, "any", where, 1), "S_get", T, 1))
	else NULL
}

# The first meta-object of that name along the search list; NULL when none.
.findMeta <- function(name)
{
	for(i in seq(along = search())) {
		m <- .getMeta(name, i)
		if(!is.null(m)) return(m)
	}
	NULL
}

# Stores a meta-object; the value is given back without hiding the value
# of the top-level call it is made in (removeMethod's, say).
.putMeta <- function(name, value, where = 1, class = NULL)
{
	if(length(class)) class(value) <- class
	.Internal(assign(name, value, where, 1), "S_put", T, 0)
	value
}

# The body of a generic: the engine's dispatch on the generic's name.
.standardBody <- function(name)
parse(text = paste(".Call(\"S_c_use_method\", \"", name, "\")", sep = ""))[[1]]

# Whether a function dispatches: a standardGeneric() call, or the body of a
# generic of that name.
.dispatches <- function(def, name)
{
	b <- def[[length(def)]]
	(mode(b) == "call" && identical(b[[1]], as.name("standardGeneric"))) ||
		(mode(b) == ".Call" && length(b) == 2 && identical(b[[2]], name))
}

.methodsGeneric <- function(name, generic, default, args, group = "", positions = seq(along = args))
list(list(positions, character(0), NULL, args), list(), NULL, NULL, NULL, default, name, generic, group, NULL)

# The stored form of a generic, as the chapters' meta data holds it: its
# methods are defs, for the signatures of classes (one row per method).
.genericTable <- function(name, generic, default, args, group = "", classes = character(0), defs = list())
{
	m <- .methodsGeneric(name, generic, default, args, group)
	if(length(defs)) m <- .withMethods(m, classes, defs)
	class(m) <- "methodsGeneric"
	m
}

# The methodsGeneric m with another signature table and definitions (made
# anew: the parts read from a chapter are not changed in place).
.withMethods <- function(m, classes, defs)
list(list(m[[1]][[1]], classes, NULL, m[[1]][[4]]), defs, m[[3]], m[[4]], m[[5]], m[[6]], m[[7]],
	m[[8]], m[[9]], m[[10]])

# The function def as the generic of that name: its body dispatches.
.genericOf <- function(def, name)
{
	def[[length(def)]] <- .standardBody(name)
	def
}

setGeneric <- function(name, def, where = 1)
{
	if(missing(def)) def <- get(name)
	generic <- .genericOf(def, name)
	args <- names(def)
	args <- args[args != "" & args != "..."]
	default <- if(.dispatches(def, name)) NULL else def
	mname <- paste("M#", name, sep = "")
	m <- .getMeta(mname, where)
	if(is.null(m))
		m <- .methodsGeneric(name, generic, default, args)
	else {
		if(is.null(default)) default <- m[[6]]
		m <- list(m[[1]], m[[2]], m[[3]], m[[4]], m[[5]], default, m[[7]], generic, m[[9]], m[[10]])
	}
	.putMeta(mname, m, where, "methodsGeneric")
	generics <- .getMeta("Generics", where)
	if(!match(name, generics, 0)) .putMeta("Generics", c(generics, name), where)
	assign(name, generic, where = where)
	.Call("s_c_reset_generic", name)
	invisible(name)
}

isGeneric <- function(f)
.Call("is_generic", f) || !is.null(.findMeta(paste("M#", f, sep = "")))

# The rows of a methodsGeneric's signature table as a matrix, one row per
# method.
.signatureRows <- function(m)
{
	sigs <- m[[1]]
	w <- length(sigs[[1]])
	if(w == 0 || length(sigs[[2]]) == 0) return(matrix(character(0), 0, max(w, 1)))
	matrix(sigs[[2]], ncol = w, byrow = T)
}

# The classes of a signature for each signature argument of m, "ANY" where
# none is given: named elements go to the arguments of their names, the
# others fill the remaining places in order.
.fullSignature <- function(m, signature)
{
	labels <- names(signature)
	signature <- as.character(signature)
	w <- length(m[[1]][[1]])
	if(length(signature) > w)
		stop(paste("more elements in the signature (", length(signature),
			") than arguments of the generic (", w, ")", sep = ""))
	if(length(labels) == 0) return(c(signature, rep("ANY", w - length(signature))))
	args <- as.character(m[[1]][[4]])
	named <- labels != ""
	at <- match(labels[named], args)
	if(any(is.na(at)))
		stop(paste("\"", labels[named][is.na(at)][1],
			"\" is not among the signature arguments of the generic (",
			paste(args, collapse = ", "), ")", sep = ""))
	if(any(duplicated(at)))
		stop(paste("argument \"", args[at[duplicated(at)][1]],
			"\" is named twice in the signature", sep = ""))
	value <- rep("ANY", w)
	value[at] <- signature[named]
	value[seq(length = w)[match(seq(length = w), at, 0) == 0][seq(length = sum(!named))]] <-
		signature[!named]
	value
}

# The row of the method for the signature, 0 when none.
.methodRow <- function(m, signature)
{
	rows <- .signatureRows(m)
	for(i in seq(length = nrow(rows)))
		if(all(rows[i,  ] == signature)) return(i)
	0
}

setMethod <- function(f, signature = character(), definition, where = 1)
{
	mname <- paste("M#", f, sep = "")
	m <- .getMeta(mname, where)
	if(is.null(m)) {
		other <- .findMeta(mname)
		if(is.null(other)) {
			setGeneric(f, where = where)
			m <- .getMeta(mname, where)
		}
		else m <- .methodsGeneric(f, other[[8]], NULL, other[[1]][[4]], other[[9]], other[[1]][[1]])
	}
	signature <- .fullSignature(m, signature)
	i <- .methodRow(m, signature)
	defs <- c(list(), m[[2]])
	classes <- m[[1]][[2]]
	if(i > 0) defs[[i]] <- definition
	else {
		classes <- c(classes, signature)
		defs <- c(defs, list(definition))
	}
	m <- .withMethods(m, classes, defs)
	.putMeta(mname, m, where, "methodsGeneric")
	generics <- .getMeta("Generics", where)
	if(!match(f, generics, 0)) .putMeta("Generics", c(generics, f), where)
	.Call("s_c_reset_generic", f)
	invisible(f)
}

removeMethod <- function(f, signature = character(), where = 1)
{
	mname <- paste("M#", f, sep = "")
	m <- .getMeta(mname, where)
	if(is.null(m)) return(F)
	i <- .methodRow(m, .fullSignature(m, signature))
	if(i == 0) return(F)
	rows <- .signatureRows(m)[ - i,  , drop = F]
	m <- .withMethods(m, as.character(t(rows)), m[[2]][ - i])
	.putMeta(mname, m, where, "methodsGeneric")
	.Call("s_c_reset_generic", f)
	T
}

# The method defined for exactly that signature, from the first chapter
# that has one; NULL (or an error, with mustFind) when none.
getMethod <- function(f, signature = character(), mustFind = T)
{
	for(i in seq(along = search())) {
		m <- .getMeta(paste("M#", f, sep = ""), i)
		if(is.null(m)) next
		r <- .methodRow(m, .fullSignature(m, signature))
		if(r > 0) return(m[[2]][[r]])
	}
	if(mustFind) stop(paste("no method for \"", f, "\" matches the signature \"",
			paste(signature, collapse = ", "), "\"", sep = ""))
	NULL
}

existsMethod <- function(f, signature = character())
length(getMethod(f, signature, mustFind = F)) > 0

# The method a call with arguments of these classes would select, the
# inherited ones included; the default when nothing else applies.
selectMethod <- function(f, signature = character())
{
	if(!isGeneric(f)) stop(paste("no generic function \"", f, "\"", sep = ""))
	signature <- .orderedSignature(f, signature)
	body <- .Call("S_c_select_method", f, signature, T)
	if(is.null(body) || is.function(body)) return(body)
	# The selection gives the method's body: the definition stored for the
	# signature it came from is the function users expect.
	value <- getMethod(f, .Call("S_c_select_method_sig", f, signature), mustFind = F)
	if(is.function(value)) return(value)
	# Not stored under that signature: the body takes the generic's arguments.
	value <- as.list(get(f))
	value[[length(value)]] <- body
	mode(value) <- "function"
	value
}

hasMethod <- function(f, signature = character())
isGeneric(f) && .Call("S_c_select_method", f, .orderedSignature(f, signature), F)

# The classes of a signature in the order of the signature arguments of the
# generic f, when some are named by argument.
.orderedSignature <- function(f, signature)
{
	m <- if(length(names(signature))) .findMeta(paste("M#", f, sep = ""))
	if(is.null(m)) as.character(signature) else .fullSignature(m, signature)
}

# The classes for a method's arguments, as setMethod and the other method
# functions take them: a character vector named by the argument names given.
signature <- function(...)
{
	classes <- list(...)
	value <- character(length(classes))
	for(i in seq(along = classes)) {
		class <- classes[[i]]
		if(!is.character(class) || length(class) != 1 || is.na(class))
			stop(paste("element", i, "of the signature is not a single class name"))
		value[i] <- class
	}
	names(value) <- names(classes)
	value
}

showMethods <- function(f)
{
	for(i in seq(along = search())) {
		m <- .getMeta(paste("M#", f, sep = ""), i)
		if(is.null(m)) next
		rows <- .signatureRows(m)
		args <- m[[1]][[4]]
		for(r in seq(length = nrow(rows)))
			cat(paste(args, " = \"", rows[r,  ], "\"", sep = "", collapse = ", "), "\n", sep = "")
	}
	invisible(f)
}

# Classes.  A class is defined by its meta-object "C#<name>", a
# classRepresentation: the slot classes, the contains list (named by the
# classes extended: TRUE for a simple relation, the slot positions for
# contained data), virtual, -, the prototype, the validity method (TRUE for
# none), access and the slot names.

# The slots by name (and, unnamed, the classes extended) of setClass.
representation <- function(...)
unlist(list(...))

# Why class1 may not come to extend class2 (that would close a cycle of
# relations: class2 is class1 or already extends it); empty when it may.
.cycleMessage <- function(class1, class2)
{
	if(class1 == class2) paste("class \"", class1, "\" cannot extend itself", sep = "")
	else if(extends(class2, class1))
		paste("class \"", class1, "\" cannot extend \"", class2, "\": \"", class2,
			"\" already extends \"", class1, "\"", sep = "")
	else character(0)
}

# Whether a class's objects hold data of a basic class: a class without
# slots that is not virtual and has a prototype ("numeric", "list"), or a
# class with slots whose first slot is ".Data".
.holdsData <- function(Class)
{
	slots <- .Call("s_slot_names", Class)
	if(length(slots)) slots[1] == ".Data"
	else !isVirtualClass(Class) && !is.null(.Call("s_class_prototype", Class))
}

setClass <- function(Class, representation = character(), prototype = NULL, contains = character(),
	validity = NULL, virtual = F, where = 1)
{
	rep <- unlist(as.list(representation))
	if(is.null(rep)) rep <- character(0)
	nm <- names(rep)
	if(is.null(nm)) nm <- rep("", length(rep))
	contains <- c(as.character(rep[nm == ""]), as.character(contains))
	slotNames <- nm[nm != ""]
	slotClasses <- as.character(rep[nm != ""])
	ext <- list()
	for(super in contains)
		if(length(cycle <- .cycleMessage(Class, super))) stop(cycle)
	# A class with slots holds the data of the basic class it contains (or
	# of a contained class that holds one) first, in the slot ".Data".
	withSlots <- F
	holds <- logical(0)
	for(super in contains) {
		withSlots <- withSlots || length(.Call("s_slot_names", super)) > 0
		holds <- c(holds, .holdsData(super))
	}
	if(length(slotNames) || withSlots) {
		data <- contains[holds]
		if(length(data)) {
			super <- data[1]
			inherited <- .Call("s_slot_names", super)
			if(length(inherited)) {
				ext[[super]] <- seq(1, length = length(inherited))
				slotNames <- c(inherited, slotNames)
				slotClasses <- c(as.character(getClass(super)[[1]]), slotClasses)
			}
			else {
				ext[[super]] <- T
				slotNames <- c(".Data", slotNames)
				slotClasses <- c(super, slotClasses)
			}
			contains <- contains[contains != super]
		}
	}
	for(super in contains) {
		inherited <- .Call("s_slot_names", super)
		if(length(inherited)) {
			superClasses <- as.character(getClass(super)[[1]])
			ext[[super]] <- seq(length(slotNames) + 1, length = length(inherited))
			slotNames <- c(slotNames, inherited)
			slotClasses <- c(slotClasses, superClasses)
		}
		else ext[[super]] <- T
	}
	proto <- NULL
	if(length(slotNames)) {
		proto <- vector("list", length(slotNames))
		for(i in seq(along = slotNames)) {
			value <- if(is.list(prototype) && match(slotNames[i], names(prototype), 0))
				prototype[[slotNames[i]]]
			else .Call("s_class_prototype", slotClasses[i])
			if(!is.null(value)) proto[[i]] <- value
		}
	}
	else if(!is.null(prototype)) proto <- prototype
	else if(length(contains) && !virtual) proto <- .Call("s_class_prototype", contains[1])
	if(is.null(validity)) validity <- T
	def <- list(slotClasses, ext, virtual || (is.null(proto) && !length(slotNames)), NULL, proto,
		validity, character(0), slotNames)
	.putMeta(paste("C#", Class, sep = ""), def, where, "classRepresentation")
	classes <- .getMeta("Classes", where)
	if(!match(Class, classes, 0)) .putMeta("Classes", c(classes, Class), where)
	.Call("s_unset_class", Class)
	invisible(Class)
}

# The old-style classes: Classes[1] extends the classes after it.
setOldClass <- function(Classes, where = 1)
{
	Classes <- as.character(Classes)
	.putMeta(paste("COld#", Classes[1], sep = ""), Classes, where)
	old <- .getMeta("oldClasses", where)
	if(!match(Classes[1], old, 0)) .putMeta("oldClasses", c(old, Classes[1]), where)
	.Call("s_unset_class", Classes[1])
	invisible(Classes)
}

# The engine calls this with each class vector that teaches it old-style
# inheritance (class(x) <- c("glm", "lm"), say).  Only the first class name
# is kept with a stored object, so each class of the vector that inherits
# from the classes after it keeps that inheritance as its "COld#" meta-object
# in the working chapter: an object stored there has its whole class again
# in a later session.  Classes with a definition of their own, and those
# whose inheritance is already known as fully along the search list, are
# left as they are.  The value is not used.
checkOldClass <- function(Classes)
{
	Classes <- unique(as.character(Classes))
	n <- length(Classes)
	for(i in seq(length = n - 1)) {
		name <- paste("COld#", Classes[i], sep = "")
		if(isClass(Classes[i]) || length(.findMeta(name)) >= n - i + 1) next
		.putMeta(name, Classes[i:n])
		old <- .getMeta("oldClasses")
		if(!match(Classes[i], old, 0)) .putMeta("oldClasses", c(old, Classes[i]))
	}
	# Not invisible(): that would hide the value of the call that set the class.
	NULL
}

getClass <- function(Class)
{
	def <- .findMeta(paste("C#", Class, sep = ""))
	if(is.null(def)) stop(paste("\"", Class, "\" is not a defined class", sep = ""))
	def
}

# The definition as the session holds it, the is-relations inherited from
# other classes included.
getClassDef <- function(Class)
unclass(.Call("get_class_def", Class))

isClass <- function(Class)
length(.findMeta(paste("C#", Class, sep = ""))) > 0

isVirtualClass <- function(Class)
isClass(Class) && getClass(Class)[[3]][1]

removeClass <- function(Class, where = 1)
{
	name <- paste("C#", Class, sep = "")
	if(!.Internal(exists(name, "any", where, 1), "S_get", T, 11)) return(F)
	.Internal(remove(name, where, 1), "S_remove", T, 2)
	.Call("s_unset_class", Class)
	T
}

setValidity <- function(Class, method, where = 1)
{
	def <- unclass(getClass(Class))
	def <- list(def[[1]], def[[2]], def[[3]], def[[4]], def[[5]], method, def[[7]], def[[8]])
	.putMeta(paste("C#", Class, sep = ""), def, where, "classRepresentation")
	.Call("s_unset_class", Class)
	invisible(Class)
}

new <- function(Class, ...)
{
	x <- .Call("new_object", Class)
	values <- list(...)
	if(length(values)) {
		nm <- names(values)
		if(is.null(nm)) nm <- rep("", length(values))
		for(i in seq(along = values)) {
			if(nm[i] != "") x <- .Call("s_set_slot", x, nm[i], values[[i]])
			else {
				x <- .newDataPart(x, Class, values[[i]])
				if(is.null(x)) stop(paste("unnamed argument to new() must be an object of a class that \"",
						Class, "\" extends", sep = ""))
			}
		}
		msg <- validObject(x, test = T)
		if(!identical(msg, T)) stop(paste("invalid object:", msg))
	}
	x
}

# An unnamed argument of new: the object of a class that Class extends,
# which becomes the data of a class without slots and otherwise replaces
# the part of x of that class; NULL when the value is of no such class.  A
# virtual class Class extends ("vector", say) has no objects of its own to
# give the data: the value must be of a class that is not virtual.
.newDataPart <- function(x, Class, value)
{
	for(super in extends(Class))
		if(super != Class && !isVirtualClass(super) && is(value, super)) {
			if(length(slotNames(Class))) as(x, super) <- value
			else {
				x <- value
				class(x) <- Class
			}
			return(x)
		}
	NULL
}

# The object against its class (its validity method, else its slots): with
# test, TRUE or the message; else the object (repaired of old forms) when
# valid, an error when not.
validObject <- function(object, test = F)
{
	value <- .Call("S_c_validObject", object, test)
	if(test) value else invisible(value)
}

# The default method of show: an object of a class with slots shows each
# slot; anything else prints.
.showDefault <- function(object)
{
	slots <- .Call("s_slot_names", class(object))
	# An old-style print method of the class still prints its objects.
	if(!length(slots) || exists(paste("print", class(object)[1], sep = ".")))
		return(print(object))
	.showSlots(object, slots)
}

# The slots of an object, each shown under its name.
.showSlots <- function(object, slots)
{
	cat("An object of class \"", class(object), "\"\n", sep = "")
	for(s in slots) {
		cat("Slot \"", s, "\":\n", sep = "")
		show(slot(object, s))
		cat("\n")
	}
	invisible(object)
}

slot <- function(object, name)
.Call("do_AT", object, name)

"slot<-" <- function(object, name, value)
.Call("s_set_slot", object, name, value)

"@" <- function(object, name)
.Call("do_AT", object, substitute(name))

# x names a class, or is an object (one of a class containing "character"
# too) whose class's slots are asked for.
slotNames <- function(x)
.Call("s_slot_names", if(is.character(x) && class(x) == "character") x else class(x))

is <- function(object, class2)
{
	if(missing(class2)) .Call("S_c_is", class(object), character(0), F)
	else .Call("S_c_isObject", object, class2)
}

extends <- function(class1, class2)
{
	if(missing(class2)) .Call("S_c_is", class1, character(0), F)
	else .Call("S_c_is", class1, class2, F)
}

# A coerce method set with setAs, selected by the classes from and to (the
# inherited ones included); NULL when none.
.coerceMethod <- function(from, to, f = "coerce")
{
	if(!isGeneric(f)) return(NULL)
	sig <- .Call("S_c_select_method_sig", f, c(from, to))
	if(length(sig)) getMethod(f, as.character(sig), mustFind = F) else NULL
}

# A coerce method's value is warned about when it is the object itself or
# not of class Class.
as <- function(object, Class, strict = T)
{
	from <- class(object)
	if(strict && from != Class && !is(object, Class)) {
		m <- .coerceMethod(from, Class)
		if(!is.null(m)) {
			value <- if(length(m) > 2) m(object, .Call("s_class_prototype", Class)) else m(object)
			if(identical(value, object)) {
				if(!isVirtualClass(Class) || class(value) == from)
					warning("a coerce method seems to have left the original object unchanged")
			}
			else if(!is(value, Class))
				warning(paste("a coerce method from class \"", from, "\" to \"", Class,
					"\" produced an object of class \"", class(value), "\" instead", sep = ""))
			return(value)
		}
	}
	.Call("doAsObject", object, Class, strict)
}

# The part of object that is a Class replaced by value: through the replace
# method given to setAs, else along the is-relation (contained slots, or the
# replace method given to setIs).
"as<-" <- function(object, Class, value)
{
	m <- .coerceMethod(class(object), Class, "coerce<-")
	if(!is.null(m)) return(m(object, value))
	.Call("do_as_gets", object, Class, F, value)
}

# The generics of setAs: coerce(object, to) converts object to the class of
# to; "coerce<-" replaces the part of object of that class.
coerce <- function(object, to)
standardGeneric("coerce")

"coerce<-" <- function(object, to, value)
standardGeneric("coerce<-")

setAs <- function(from, to, def, replace = NULL, where = 1)
{
	setMethod("coerce", c(from, to), def, where)
	if(!is.null(replace)) setMethod("coerce<-", c(from, to), replace, where)
	invisible(to)
}

# The definition of a class that has none stored: the prototype of its mode
# class, no slots and nothing extended.
.plainClassDef <- function(Class)
{
	proto <- .Call("s_class_prototype", Class)
	list(character(0), list(), is.null(proto), NULL, proto, T, character(0), character(0))
}

# class1 extends class2: simply, or with a test method deciding for each
# object, a coerce method making the class2 object and a replace method
# writing one back.
setIs <- function(class1, class2, test = NULL, coerce = NULL, replace = NULL, where = 1)
{
	if(length(cycle <- .cycleMessage(class1, class2))) stop(cycle)
	def <- if(isClass(class1)) unclass(getClass(class1)) else .plainClassDef(class1)
	ext <- if(is.null(test) && is.null(coerce) && is.null(replace)) T
		else list(if(is.null(test)) T else test, coerce, replace, is.null(test) && is.null(coerce))
	contains <- c(list(), def[[2]])
	contains[[class2]] <- ext
	def <- list(def[[1]], contains, def[[3]], def[[4]], def[[5]], def[[6]], def[[7]], def[[8]])
	.putMeta(paste("C#", class1, sep = ""), def, where, "classRepresentation")
	classes <- .getMeta("Classes", where)
	if(!match(class1, classes, 0)) .putMeta("Classes", c(classes, class1), where)
	# The classes extending class1 inherit the new relation when read again.
	.Call("s_unset_class", c(class1, .Call("s_c_from_classes", class1)))
	invisible(class1)
}

el <- function(x, i)
.Internal(el(x, i), "S_element", T, 0)

"el<-" <- function(x, i, value)
.Internal("el<-"(x, i, value), "S_element", T, 17)

elNamed <- function(x, name, required = F)
.Internal(elNamed(x, name, required), "S_el_named", T, 0)

"elNamed<-" <- function(x, name, value)
.Internal("elNamed<-"(x, name, value), "S_el_named", T, 9)

deleteElNamed <- function(x, name)
.Internal(deleteElNamed(x, name), "S_el_named", T, 3)
