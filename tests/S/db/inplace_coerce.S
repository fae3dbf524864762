# Names to remove given as a number are read as text: the caller's
# variable keeps its mode, values and count over repeated removals (each
# warns that the object is not there).
{
	nm <- 12
	for (i in 1:4) remove(nm)
	print(list(storage.mode(nm), nm))
}
