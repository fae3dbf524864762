// The parameter counts of the engine's own routines that return an S
// object, generated at build time from their declarations
// (scripts/call_arities.py), so that a .Call of one of them with too few
// arguments is refused before the routine reads words never passed.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "ffi/entry_points.h"
#include "platform/platform.h"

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
// own routines, not a loaded library's routine of the same name.  The
// image search reads the symbol tables of every loaded image (microseconds
// a call), and the engine's image never moves, so each address's answer is
// kept: a .Call in a loop asks once.
bool in_engine_image(void *address) {
    struct answer {
        void *address;
        bool inside;
    };
    constexpr size_t KEPT = 64;
    static thread_local answer kept[KEPT];
    answer &k = kept[(reinterpret_cast<uintptr_t>(address) >> 4) % KEPT];
    if (k.address == address) return k.inside;
    qv_dl_place here, there;
    if (!QvDlAddress(reinterpret_cast<const void *>(&engine_routine_arity), &here)) return false;
    bool inside = QvDlAddress(address, &there) && here.base == there.base;
    k = {address, inside};
    return inside;
}

}  // namespace

long engine_routine_arity(const char *symbol, void *address) {
    if (!symbol || !address) return -1;
    auto at = std::lower_bound(std::begin(arities), std::end(arities), symbol,
                               [](const routine_arity &r, const char *s) { return std::strcmp(r.name, s) < 0; });
    if (at == std::end(arities) || std::strcmp(at->name, symbol) != 0) return -1;
    return in_engine_image(address) ? at->count : -1;
}
