# The environment ./kelb starts the engine in (sourced, with $top the tree):
# the home the build made, and the folder the user started from as the
# session's working folder, so relative file names in read.table, source,
# postscript and the like are found where the user stands.  Either can be
# set by the user beforehand.
export S_HOME=${S_HOME:-$top/build/home}
export S_CWD=${S_CWD:-$PWD}
