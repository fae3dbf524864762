// Missing values in the values of a vector: the test and the refusal.
#include "storage/has_nas.h"

#include "core/core.h"
#include "storage/object.h"

#include <cstdint>

extern "C" {

S_EXPORT int s_has_nas(s_object *object, evaluator_record *) {
    // A zero length skips every loop and gives 0.
    long n = object->length;
    switch (object->mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
        // Logical and integer values share one test: the element's 32 bits are compared, as
        // unsigned, with the missing-value pattern.
        for (long i = 0; i < n; i++)
            if (static_cast<uint32_t>(object->value.Long[i]) == na_pattern) return 1;
        return 0;
    case S_MODE_REAL:
        for (long i = 0; i < n; i++)
            if (kernel_na_code_single(object->value.Float + i)) return 1;
        return 0;
    case S_MODE_DOUBLE:
        for (long i = 0; i < n; i++)
            if (kernel_na_code_double(object->value.Double + i)) return 1;
        return 0;
    case S_MODE_COMPLEX:
        // One missing part, real or imaginary, makes the whole element missing.
        for (long i = 0; i < n; i++)
            if (kernel_na_code_double(&object->value.Complex[i].re) ||
                kernel_na_code_double(&object->value.Complex[i].im))
                return 1;
        return 0;
    // Values of other modes, character and recursive ones included, are not examined and count as
    // having none.
    default: return 0;
    }
}

S_EXPORT int no_nas_allowed(s_object *object, evaluator_record *ev) {
    // A missing value is reported through s_error; the 0 returned carries no information.
    if (s_has_nas(object, ev)) s_error(ev, "Missing values not allowed");
    return 0;
}
}  // extern "C"
