// Queries about the host: the user's name and the computer's name.
#pragma once

// The name of the process's user (passwd entry of the real user id), in a
// buffer of the calling thread; NULL when it cannot be read.
const char *S_Win_GetUserName();
// The host name of the machine, in a buffer of the calling thread; NULL when
// it cannot be read.
const char *S_Win_GetComputerName();
