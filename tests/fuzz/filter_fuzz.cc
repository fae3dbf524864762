// libFuzzer target of the row-filter language (importData's and
// exportData's filter): any byte string is a filter over a record of a
// number x, a text s and a date d; a compiled filter is evaluated on a few
// records.  A refused filter is an ordinary outcome; a crash, a stack
// overflow or a sanitizer report is a fault.
#include "data/transfer/filter_language.h"
#include "data/transfer/transfer.h"
#include "data/transfer/transfer_state.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    st_env env;
    const char *names[] = {"x", "s", "d"};
    const int types[] = {ST_NUMERIC, ST_STRING, ST_DATE};
    for (int i = 0; i < 3; ++i) {
        st_var v;
        v.name = names[i];
        v.type = types[i];
        env.vars.push_back(v);
    }
    env.values.resize(3);
    std::string error;
    auto filter = compile_filter(text, env, &error);
    if (!filter) return 0;
    std::mt19937 rng(1);
    for (int row = 0; row < 4; ++row) {
        env.rownum = row + 1;
        env.values[0].missing = row == 3;
        env.values[0].num = row * 1.5 - 1;
        env.values[1].missing = row == 2;
        env.values[1].text = row ? "abc" : "";
        env.values[2].missing = false;
        env.values[2].num = 40000 + row;
        (void)filter_keeps(*filter, env, rng);
    }
    return 0;
}
