# Automation objects that the graphical front end creates and owns, known in
# S by their instance numbers.

create.ole.object <- function(name)
.Internal(create.ole.object(name), "S_create_ole_object", T, 0)

release.ole.object <- function(instance)
.Internal(release.ole.object(instance), "S_release_ole_object", T, 0)

# The properties named, as a list.
get.ole.property <- function(instance, property.names)
.Internal(get.ole.property(instance, property.names), "S_get_ole_property", T, 0)

# Properties set from a list of values named by property.
set.ole.property <- function(instance, property.list)
.Internal(set.ole.property(instance, property.list), "S_set_ole_property", T, 0)

call.ole.method <- function(instance, method.name, ...)
.Internal(call.ole.method(instance, method.name, ...), "S_call_ole_method", T, 0)

ole.reference.count <- function(instance)
.Internal(ole.reference.count(instance), "S_ole_reference_count", T, 0)

is.ole.object.valid <- function(instance)
.Internal(is.ole.object.valid(instance), "S_is_ole_object_valid", T, 0)
