// The import folder's state: the table of open datasets behind the S data
// handles and the counter their identity words come from, reached through
// import_st().  drop_import_state closes every open dataset.
#pragma once

#include <cstdint>
#include <vector>

#include "core/engine.h"

struct st_dataset;

inline constexpr int kDataHandleSlots = 256;

struct import_state {
    std::vector<st_dataset *> slots = std::vector<st_dataset *>(kDataHandleSlots, nullptr);  // by handle number
    uint32_t last_identity = 0;  // identity words are never 0 and never reused
    ~import_state();
};

KELB_STATE_ACCESSOR(import_state, import, import_st)

void drop_import_state(engine_record &engine);
