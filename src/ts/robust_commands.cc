// The old-S commands of the robust time-series code: chb (the efficiency
// constants of Huber's psi and the bisquare, or their table).
#include "ffi/encoders.h"
#include "ffi/index_memory.h"
#include "ffi/line_output.h"
#include "ffi/old_s.h"
#include "statlib/command_args.h"
#include "ts/robust_location.h"
#include "ts/ts_state.h"

#include <cstring>
#include <string>

namespace {

// A scalar argument's first value (0 when absent); an empty one is refused.
bool scalar_argument(command_call &call, int k, float *value, std::string &missing) {
    const int32_t e = call.find(k);
    if (!e) {
        *value = 0;
        return true;
    }
    const int32_t v = coerced_vector(e, OLD_S_REAL);
    if (entry_length(v) < 1) {
        missing = "argument has no value";
        return false;
    }
    *value = single_values(v)[0];
    return true;
}

int32_t single_value(float v) {
    const int32_t single = OLD_S_REAL, one = 1, copy = 1;
    return alcvesr_(&single, &one, &v, &copy);
}

}  // namespace

extern "C" S_EXPORT int32_t zchb_(int32_t *argdir) {
    static const char *const names[3] = {"eff", "ch", "cb"};
    command_call call;
    if (!call.open(argdir, ts_st().chb_name, {names[0], names[1], names[2]})) return 3;
    float eff = 0, ch = 0, cb = 0;
    float *slots[3] = {&eff, &ch, &cb};
    for (int k = 0; k < 3; ++k) {
        std::string why;
        if (!scalar_argument(call, k, slots[k], why)) return call.fail(std::string(names[k]) + ": " + why);
    }
    if (int32_t bad = call.check_leftovers()) return bad;
    float bh = 0, eh = 0, bb = 0, eb = 0, effmin = 0, table[34 * 5] = {};
    const int32_t rows = 34;
    chb_(&eff, &ch, &bh, &eh, &cb, &bb, &eb, &effmin, table, &rows);
    if (effmin > 0) {
        const std::string line = "Must have eff between 0.7 and 1 or supply ch and cb";
        rtl_line(2, line.c_str(), static_cast<long>(line.size()));
        return call.fail("Illegal value for eff");
    }
    if (effmin < 0) {
        const char *text = "failed to achieve desired efficiency";
        const int32_t n = static_cast<int32_t>(std::strlen(text));
        swarnp_(&call.name, text, &n, std::strlen(text));
    }
    const int32_t zero = 0, ten = 10, seven = 7;
    int32_t result = alcdir_(&seven, &zero, &ten), count = 0;
    if (ch <= 0) {
        const int32_t single = OLD_S_REAL, five = 5, copy = 1;
        add_component(result, count, alcmasr_(&single, &rows, &five, table, &copy), "efftab");
        // One component: S receives the bare matrix.
        item_address(gtenty_(&result, &count))[0] = 0;
    } else {
        const float values[6] = {ch, bh, eh, cb, bb, eb};
        const char *labels[6] = {"ch", "bh", "eh", "cb", "bb", "eb"};
        for (int k = 0; k < 6; ++k) add_component(result, count, single_value(values[k]), labels[k]);
    }
    item_address(result)[DIR_COUNT] = count;
    return result;
}
