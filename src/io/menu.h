// The numbered text menu of sessions without a graphical front end.
#pragma once

// Shows a numbered menu of n items on the engine's standard error stream
// and reads the choice from its standard input: the item number (1..n), or
// 0 for the choice 0 or the end of input.
long menu(char **items, long n, const char *title);
