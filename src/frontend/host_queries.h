// Queries about the host: the console page size, the user's name and the
// computer's name.
#pragma once

// Fills in the page width and height of the named stream ("stdout",
// "stderr", "stdin"; other names mean standard output) from its terminal
// window size.  When the stream is not a terminal the values come from the
// options width and length (their automatic bit cleared), or stay as given
// when there is no evaluator.  Never an error.
void win_pagesize(long *width, long *height, const char *stream_name);

// The name of the process's user (passwd entry of the real user id), in a
// buffer of the calling thread; NULL when it cannot be read.
const char *S_Win_GetUserName();
// The host name of the machine, in a buffer of the calling thread; NULL when
// it cannot be read.
const char *S_Win_GetComputerName();
