// The page size of a console stream: asked of the graphical front end
// (message 502) in its application mode, else read from the terminal.
#pragma once

// Fills in the page width and height of the named stream ("stdout",
// "stderr", "stdin"; other names mean standard output).  Under the
// graphical front end the front end fills them, the name passed as null
// when it is empty.  In a console the terminal window size stands; when the
// stream is not a terminal the values come from the options width and
// length (their automatic bit cleared), or stay as given when there is no
// evaluator.  The null display mode sets nothing; any other display mode
// is an S error.
void win_pagesize(long *width, long *height, const char *stream_name);
