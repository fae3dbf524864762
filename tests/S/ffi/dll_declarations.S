# Libraries loaded with declarations of functions under S names: codes of
# loading, declarations checked against the library and compared by name,
# refused aliases and missing entries, conventions as labels, unloading.
# Typed, each warning follows its line; a batch shows them at its end.
invisible(system(paste("cp ", getenv("S_HOME"), "/../tests/ffi_libs/kelbtest_c.so K.so", sep = "")))
lib <- "./K.so"
print(c(dll.load(lib, list(scale = "ff_scale"), keep = T), dll.load(lib, list("ff_which"), quiet = 2)))
print(dll.load(lib, list("ff_identity" = "ff_identity", which2 = "which2", 7), quiet = 5))
print(dll.load(lib, list(c("ff_scale", "ff_round_up")), convention = c("cdecl", "stdcall")))
c(dll.is.loaded(lib), dll.is.loaded("./k.SO"), dll.is.loaded("nowhere.so"))
dll.is.declared(c("ff_which", "ff_identity", "scale", "which2"))
dll.symlist()
dll.syminfo(c("ff_scale", "missing"))
dll.loadinfo(c(lib, "nowhere.so"))
print(c(dll.load("nowhere/at/all.so"), dll.load("no_such_file.so")))
dll.undeclare(c("ff_which", "ff_which"))
dll.symlist()
dll.unload(lib)
dll.loadlist()
c(is.loaded("ff_scale"), dll.is.declared("ff_scale"))
