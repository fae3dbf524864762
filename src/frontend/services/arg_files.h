// Argument files: the values last given to a function's argument dialog, as
// lines "key value" after a first line "Function name", and the session's
// last-arguments file "__last.arg" in the directory S_LASTARGDIR names.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Statuses of reading an argument file.
enum : int {
    ARGFILE_OK = 0,
    ARGFILE_CANNOT_OPEN = 25073,
    ARGFILE_READ_ERROR = 25074,
    ARGFILE_BAD_LINE = 25075,
    ARGFILE_WRONG_FUNCTION = 25076,
};

struct arg_file {
    std::string function;
    std::vector<std::pair<std::string, std::string>> values;  // key, value in file order
};

// The path of the last-arguments file; empty when S_LASTARGDIR asks for
// none.  Worked out once per session; an S_LASTARGDIR that is not a
// readable and writable directory warns and gives the current directory.
std::string GetLastArgsFile();
// Reads the file ("__last.arg" in any case means the last-arguments file);
// with an expected function name, the file's name must begin it and be
// followed in it by "." or its end.  The status.
int ReadArgFile(const char *file, const char *expected, arg_file &out);
