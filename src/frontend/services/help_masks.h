// Help keyword masks: a help file may come with a mask file (its path up to
// the last "." followed by ".hmx") of lines "masked<TAB>real" mapping the
// keywords S uses to the keywords in the help file.
#pragma once

#include <S.h>

#include <string>

// The mask file's path of a help file.
std::string HelpMaskPath(const char *help_file);
// The real keyword of a masked one into real; true when the mask has it.
// The mask file is read once per help file (a file without a mask file is
// looked for again next time); a line with a field longer than 256
// characters, or a read that stops early, warns with the line number and
// keeps the entries before it.
bool HelpUnmaskKeyword(const char *help_file, const char *keyword, std::string &real);
// The default help file under the home directory.
std::string default_help_file();

extern "C" {
// Drops the cached masks of the named files, or all of them when no names
// are given (the session's clean-up does so).
S_EXPORT void S_FreeHelpMask(char **files, int *count);
}
