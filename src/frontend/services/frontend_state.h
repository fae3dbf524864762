// The front-end services' state: the mutable state of src/frontend/services/ that belongs to
// one engine, reached through frontend_st().  Every field carries its initial value;
// drop_frontend_state gives the record back (the next use makes it anew).
#pragma once
#ifndef KELB_IN_FRONTEND_SERVICES
#error "frontend/services/frontend_state.h is private to src/frontend/services/: include frontend/services/services.h"
#endif

#include "core/evaluator.h"
#include "frontend/services/services.h"

#include <cstdio>
#include <string>
#include <vector>
#include <unordered_map>

struct frontend_state {
    // ---- system_clipboard.cc ----
    std::string engine_clipboard;  // the in-engine clipboard text
    bool force_internal = false;   // the in-engine clipboard even with a display
    bool clip_pending = false;     // a block is being gathered by CopyToClipboard
    std::string clip_block;        // its bytes
    // The formats other than text handed to the clipboard, by number; the
    // text format lives on the clipboard itself.
    std::unordered_map<int, std::string> clip_formats;

    // ---- arg_files.cc ----
    bool last_args_chosen = false;    // the last-arguments directory is worked out once
    bool last_args_none = false;      // S_LASTARGDIR asks for no such file at all
    std::string last_args_directory;  // where "__last.arg" is

    // ---- help_masks.cc ----
    // Help file (lower-cased path) -> masked keyword -> real keyword; a file
    // whose mask could not be read has an entry without keywords.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> help_masks;

    // ---- gui_execute.cc ----
    bool gui_executing = false;  // between S_BeginGUIExecute and S_EndGUIExecute
    bool gui_has_error = false, gui_has_warning = false;
    std::string gui_error, gui_warning;  // texts collected, joined by line feeds

    // ---- commands/dialogs.cc ----
    std::string sdlg_message;  // why the last dialog or control object check failed

    // ---- processes.cc ----
    struct emulated_pipe {
        FILE *stream = nullptr;  // null: the slot is free
        std::string command, path;
        char mode = 0;
    } pipes[8];
    std::vector<long> unwaited;     // programs started without waiting, reaped later
};

KELB_STATE_ACCESSOR(frontend_state, frontend, frontend_st)
