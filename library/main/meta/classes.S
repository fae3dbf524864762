# The built-in classes of the modes that extend other classes: class
# definitions (a classRepresentation: slot classes, contains, virtual, -,
# prototype, validity, access, slot names) read by the engine on first use.

"C#integer" <- list(character(0), list(numeric = T), F, NULL, integer(0), T, character(0), character(0))
