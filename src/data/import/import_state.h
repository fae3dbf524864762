// The import folder's state: the table of open datasets behind the S data
// handles, the counter their identity words come from, the time options of
// reading dates by a format, the allocation hooks of st_malloc and the
// switch of the NA test on writing, reached
// through import_st().  drop_import_state closes every open dataset.
#pragma once
#ifndef KELB_IN_DATA_IMPORT
#error "data/import/import_state.h is private to src/data/import/: include data/import/import.h"
#endif

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/evaluator.h"
#include "data/import/import.h"

struct st_dataset;

inline constexpr int kDataHandleSlots = 256;

// Reading dates from text by an input format: the last format and its
// converted form, and copies of the time options' name tables (month
// names, month abbreviations, day names, day abbreviations, am/pm).
struct import_time_reading {
    std::string format, converted;
    std::string out_format, out_converted;  // writing: the last output format, converted
    std::vector<std::string> tables[5];
    std::vector<const char *> pointers[5];  // into tables, for time_options
    int32_t century = 0;
};

struct import_state {
    std::vector<st_dataset *> slots = std::vector<st_dataset *>(kDataHandleSlots, nullptr);  // by handle number
    uint32_t last_identity = 0;  // identity words are never 0 and never reused
    import_time_reading time_reading;
    // Allocation hooks (STQV_SetMemFuncs); null: the process heap.
    void *(*alloc_hook)(size_t) = nullptr;
    void (*free_hook)(void *) = nullptr;
    char *(*copy_text_hook)(const char *) = nullptr;  // texts that become S character data
    void (*error_hook)(const char *) = nullptr;       // recorded only; nothing calls it
    // 1: a written double or complex value that is any not-a-number is
    // missing; 0: only the NA pattern is (s_set_use_stqv_is_na).
    int use_stqv_is_na = 1;
    // The session's environment of the layer (STQV_OpenEnvironment), -1 when
    // none is open, and whether closing files closes its connections
    // (STQV_OpenConnection turns it off, STQV_CloseConnection on).
    int session_env = -1;
    bool close_files = true;
    ~import_state();
};

KELB_STATE_ACCESSOR(import_state, import, import_st)
