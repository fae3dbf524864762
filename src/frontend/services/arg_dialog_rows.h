// The rows of an argument dialog as the front end shows them: the ids of
// its labels and buttons, and the walk over the argument rows (label ids
// 20, 22, ..., each value box the next id) that lists, copies or joins them.
#pragma once
#ifndef KELB_IN_FRONTEND_SERVICES
#error "frontend/services/arg_dialog_rows.h is private to src/frontend/services/: include frontend/services/services.h"
#endif

#include "frontend/services/dialog_template.h"

#include <string>
#include <vector>

struct arg_dialog_window {
    dialog_template layout;
    // Per argument row: whether its value box is in use (rows beyond the
    // table are not).
    std::vector<bool> in_use;
};

// The window over a built layout, a row in use when its value box holds text.
arg_dialog_window arg_dialog_window_of(const dialog_template &layout);

// Operations of ForArgs and the type of their data.
enum : int {
    FORARGS_FIND_LABEL = 1,  // const char *: the label's id, or 0
    FORARGS_WRITE = 2,       // FILE *: "label value" lines; 1, or 0 on a short write
    FORARGS_VALUES = 3,      // std::vector<std::string> *: the values appended; their number
    FORARGS_JOIN = 4,        // std::string *: "label=value,..." ("..." rows: the value); its length
};
long ForArgs(const arg_dialog_window &window, int operation, void *data);
// The id of a label: the fixed ones (result name 10, history box 12, OK 1,
// Cancel 2, Methods 13, Generic 14), with a window only when it has that
// control; other labels the id of the argument label with that text, 0
// without a window.
int GetArgID(const arg_dialog_window *window, const char *label);
