// The built-in constant names: T, TRUE, F, FALSE, NA, NULL, NaN and Inf
// stand for the built-in constants wherever they appear and cannot be
// assigned to.
#include "core/reserved_names.h"

#include <cstring>

#include "core/constants.h"

s_object *cons_object_of(const char *text, evaluator_record *ev) {
    (void)ev;
    // Only names starting with an upper-case letter can be constants.
    switch (text[0]) {
        case 'F':
            if (std::strcmp(text, "F") == 0 || std::strcmp(text, "FALSE") == 0) return blt_in_FALSE;
            return nullptr;
        case 'T':
            if (std::strcmp(text, "T") == 0 || std::strcmp(text, "TRUE") == 0) return blt_in_TRUE;
            return nullptr;
        case 'N':
            if (std::strcmp(text, "NA") == 0) return blt_in_NA;
            if (std::strcmp(text, "NULL") == 0) return blt_in_NULL;
            if (std::strcmp(text, "NaN") == 0) return blt_in_NaN;
            return nullptr;
        case 'I':
            if (std::strcmp(text, "Inf") == 0) return blt_in_Inf;
            return nullptr;
        default:
            return nullptr;
    }
}
