// The generalised transpose gt: an array's dimensions permuted in place.
#include "storage/transpose.h"

#include "core/evaluator.h"
#include "storage/alloc.h"

#include <cstring>
#include <vector>

extern "C" {

S_EXPORT void gt(void *data, int32_t *size, int32_t *dims, int32_t *ndims, int32_t *perm) {
    if (!data || !size || !dims || !ndims || !perm) return;
    int32_t k = *ndims;
    if (k < 2 || *size < 1) return;
    size_t total = 1;
    for (int32_t d = 0; d < k; d++) {
        if (dims[d] < 1) return;
        if (__builtin_mul_overflow(total, static_cast<size_t>(dims[d]), &total)) return;
    }
    size_t elsize = static_cast<size_t>(*size), bytes;
    if (__builtin_mul_overflow(total, elsize, &bytes)) return;
    // The permutation must name every dimension once; anything else would
    // index outside the array.
    std::vector<char> seen(static_cast<size_t>(k), 0);
    for (int32_t t = 0; t < k; t++) {
        if (perm[t] < 0 || perm[t] >= k || seen[static_cast<size_t>(perm[t])]) return;
        seen[static_cast<size_t>(perm[t])] = 1;
    }
    std::vector<size_t> stride(static_cast<size_t>(k)), digit(static_cast<size_t>(k), 0);
    stride[0] = 1;
    for (int32_t d = 1; d < k; d++)
        stride[static_cast<size_t>(d)] =
            stride[static_cast<size_t>(d - 1)] * static_cast<size_t>(dims[d - 1]);

    evaluator_record *ev = S_evaluator;
    char *scratch = static_cast<char *>(S_ok_calloc(total, elsize, ev));
    const char *src = static_cast<const char *>(data);
    size_t from = 0;  // source index of the output element in hand
    for (size_t j = 0; j < total; j++) {
        std::memcpy(scratch + j * elsize, src + from * elsize, elsize);
        // Next output element: count up the mixed-radix digits, the fastest
        // running along dimension perm[0].
        for (int32_t t = 0; t < k; t++) {
            size_t d = static_cast<size_t>(perm[t]);
            if (++digit[d] < static_cast<size_t>(dims[d])) {
                from += stride[d];
                break;
            }
            from -= (digit[d] - 1) * stride[d];
            digit[d] = 0;
        }
    }
    std::memcpy(data, scratch, bytes);
    S_ok_free(scratch, ev);
}

}  // extern "C"
