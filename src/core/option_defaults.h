// The defaults of the options record, the values options() starts from
// before the session reads its environment and its .Options.  Each default
// is written here once: the record's defaults, the session's options table
// (which makes the default .Options) and the readers that meet no record
// use these constants.
#pragma once

#include <cstdint>

struct options_record;

namespace option_default {
constexpr int32_t width = 80;
constexpr int32_t length = 48;
constexpr int32_t keep = 301;  // functions are kept
constexpr int32_t object_size = 2147483647;
constexpr int32_t memory = 2147483647;
constexpr int32_t audit_size = 500000;
constexpr int32_t digits = 7;
constexpr int32_t show = 1;
constexpr int32_t compact = 100000;
constexpr int32_t scrap = 500;
constexpr int32_t expressions = 256;
}  // namespace option_default

// Clears the record and sets the option defaults above; the prompts stay
// empty until the default .Options is applied.
void set_default_options(options_record *options);
