// The import folder's state: the table of open datasets behind the S data
// handles, the counter their identity words come from and the time options
// of reading dates by a format, reached through import_st().
// drop_import_state closes every open dataset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/engine.h"

struct st_dataset;

inline constexpr int kDataHandleSlots = 256;

// Reading dates from text by an input format: the last format and its
// converted form, and copies of the time options' name tables (month
// names, month abbreviations, day names, day abbreviations, am/pm).
struct import_time_reading {
    std::string format, converted;
    std::vector<std::string> tables[5];
    std::vector<const char *> pointers[5];  // into tables, for time_options
    int32_t century = 0;
};

struct import_state {
    std::vector<st_dataset *> slots = std::vector<st_dataset *>(kDataHandleSlots, nullptr);  // by handle number
    uint32_t last_identity = 0;  // identity words are never 0 and never reused
    import_time_reading time_reading;
    ~import_state();
};

KELB_STATE_ACCESSOR(import_state, import, import_st)

void drop_import_state(engine_record &engine);
