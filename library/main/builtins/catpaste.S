# Writing values as text: cat() to a connection, paste() into strings.

cat <- function(..., file = "", sep = " ", fill = F, labels = NULL, append = F)
.Internal(cat(..., file, sep, fill, labels, append), "S_cat", T, 0)

paste <- function(..., sep = " ", collapse = NULL)
.Internal(paste(..., sep, collapse), "S_paste", T, 0)
