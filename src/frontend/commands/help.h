// Help requests: to the graphical front end when there is one, else the
// console stand-in (the keyword unmasked, the text shown by help()).
#pragma once
#ifndef KELB_IN_FRONTEND_COMMANDS
#error "frontend/commands/help.h is private to src/frontend/commands/: include frontend/commands/frontend_commands.h"
#endif

#include <S.h>

#include "frontend/commands/frontend_commands.h"

#include <string>

// Help commands of a request (the WinHelp numbering S code uses) and of the
// help viewer they become.
enum : int {
    WINHELP_CONTEXT = 1, WINHELP_QUIT = 2, WINHELP_CONTENTS = 3, WINHELP_FINDER = 11,
    WINHELP_KEY = 257, WINHELP_PARTIALKEY = 261, WINHELP_MULTIKEY = 513,
};
enum : int {
    HH_DISPLAY_TOPIC = 0, HH_DISPLAY_TOC = 1, HH_DISPLAY_INDEX = 2, HH_DISPLAY_SEARCH = 3,
    HH_KEYWORD_LOOKUP = 13, HH_HELP_CONTEXT = 15, HH_CLOSE_ALL = 18, HH_ALINK_LOOKUP = 19,
};

// One request for the help viewer: the command and what it is about.
struct html_help_request {
    int command = -1;     // HH_*; -1 none
    std::string keyword;  // keyword lookups, searches and topics
    long number = 0;      // the context number, or data given as a number
};

// The state of a query (QueryWinHelp) and of the request it made.
struct QUERY_MODE_RESULTS {
    int query = 0;            // the query flag: only ask, show nothing
    int state = 5;            // 5 on entry
    std::string window_type;  // the kind of window the answer would show in
};

// The viewer's command for a request: 1 and *out, or 0 when the command has
// no equivalent (the request fails).
int MapWinHelpCmdToHtmlHelpCmd(int command, const char *keyword, long number, html_help_request *out);
// As the map, after a contents request became the index and any other
// command with a keyword a keyword lookup of several (multikey).
int ConvertWinHelpCmdToHtmlHelpCmd(int command, const char *keyword, long number, html_help_request *out);
// Drops what a converted request holds.
void CleanupHelpInfo(html_help_request *request);
// The console's help display: the request in the help file (null or empty:
// the default), its keyword unmasked through the file's mask, becomes the
// page of the engine's own help that S shows (*topic); 1 when there is a
// page to show, 0 for a command with no equivalent.
int CallWinHelp(int command, const char *file, const char *data, std::string *topic);
// The same lookup of a keyword (a partial key with partial), leaving the
// display alone: 1 when the mask knows the keyword.
int QueryWinHelp(const char *file, const char *keyword, int query, int partial, QUERY_MODE_RESULTS *results = nullptr);
