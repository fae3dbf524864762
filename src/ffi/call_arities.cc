// The parameter counts of the engine's own routines that return an S
// object, generated at build time from their declarations
// (scripts/call_arities.py), so that a .Call of one of them with too few
// arguments is refused before the routine reads words never passed.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "ffi/entry_points.h"
#include "ffi/ffi_state.h"
#include "platform/dynamic_loading.h"

namespace {

struct routine_arity {
    const char *name;  // routine name, C symbol
    long count;        // parameters in its declaration
};

// Sorted by name (the generator sorts).
constexpr routine_arity arities[] = {
#include "call_arities.inc"
};

// Whether address lies in the image that holds this file: the engine's
// own routines, not a loaded library's routine of the same name.
// The answer for the last address asked is kept: a routine called in a
// loop would otherwise pay two searches of the loaded images per call.
bool in_engine_image(void *address) {
    ffi_state &st = ffi_st();
    if (address == st.engine_image_asked) return st.engine_image_answer;
    qv_dl_place here, there;
    if (!QvDlAddress(reinterpret_cast<const void *>(&engine_routine_arity), &here)) return false;
    if (!QvDlAddress(address, &there)) return false;
    st.engine_image_asked = address;
    st.engine_image_answer = here.base == there.base;
    return st.engine_image_answer;
}

}  // namespace

long engine_routine_arity(const char *symbol, void *address) {
    if (!symbol || !address) return -1;
    auto at = std::lower_bound(std::begin(arities), std::end(arities), symbol,
                               [](const routine_arity &r, const char *s) { return std::strcmp(r.name, s) < 0; });
    if (at == std::end(arities) || std::strcmp(at->name, symbol) != 0) return -1;
    return in_engine_image(address) ? at->count : -1;
}
