// The seasonal adjustment's status word, its message table and the storage
// stack mark its routines take their work space under.
#include "stats/timeseries/sabl.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "ffi/ffi.h"
#include "ffi/ffi_types.h"
#include "stats/timeseries/timeseries_state.h"

#include <climits>

int32_t &sabl_status() { return timeseries_st().sabl_status; }

void sabl_report(int32_t code, int32_t status) {
    sabl_status() = status;
    ewrt_(&code);
}

namespace {

KELB_ARG_SIGNATURES(ts_sabl_status_signatures) = {
    {"ewrt", "code:int[1]"},
    {"twrt", "code:int[1]"},
};

struct sabl_message {
    int32_t code;
    const char *text;
};

// Codes below 100 are warnings, the rest errors.
constexpr sabl_message messages[] = {
    {32, "Warning: trend window length reduced by 1 to be odd (in dcom)"},
    {34, "Warning: seasonal window length reduced by 1 to be odd (in dcom)"},
    {38, "Warning: invalid number of powers. used 7 (in sablp)"},
    {40, "Warning: data cannot be transformed. powout = 1 (in ptr)"},
    {90, "Warning: series too short. no revisions estimated (in rgo)"},
    {100, "Error: series length is not positive (in sablm)"},
    {102, "Error: series length is not positive (in sablc)"},
    {104, "Error: series length is not positive (in ccom)"},
    {105, "Error: years not between 1583 and 4999 for easter (in ccom)"},
    {106, "Error: series length is not positive (in cfit)"},
    {107, "Error: years not between 1583 and 4999 for easter (in cfit)"},
    {108, "Error: series length is not positive (in cday)"},
    {109, "Error: years not between 1583 and 4999 for easter (in cday)"},
    {110, "Error: singularity found in calendar regression (in backu)"},
    {120, "Error: series length is less than 3 cycles (in dcom)"},
    {140, "Error: series length is less than one cycle (in dpse)"},
    {160, "Error: data is not positive. inverse transform impossible (in ptri)"},
    {161, "Error: series length is not positive (in sablp)"},
    {162, "Error: series is too short (in pfit)"},
    {163, "Error: series length is not positive (in ptr)"},
    {164, "Error: series length is not positive (in ptri)"},
    {166, "Error: number of powers is not positive (in pfit)"},
    {190, "Error: series length is not positive (in rev)"},
    {192, "Error: series length is too short for revisions (in rev)"},
    {194, "Error: series length is not positive (in rgo)"},
};

// The storage stack's modes for integers and reals.
constexpr int32_t integer_mode = 2, real_mode = 3;

int32_t stack_records() {
    const int32_t live = 1;
    return jstkst_(&live);
}

int32_t stack_index(long n, int32_t mode) {
    if (n > INT32_MAX) rtl_abort("Error: SABL work space is too large");
    const int32_t count = n < 1 ? 1 : static_cast<int32_t>(n);
    return jstkgt_(&count, &mode);
}

} // namespace

sabl_stack_mark::sabl_stack_mark() : level_(stack_records()) {}

sabl_stack_mark::~sabl_stack_mark() {
    // Records of frames cleared meanwhile have left the chain already.
    const int32_t extra = stack_records() - level_;
    if (extra > 0) jstkrl_(&extra);
}

float *sabl_stack_mark::reals(long n) {
    return reinterpret_cast<float *>(item_address(stack_index(n, real_mode)));
}

int32_t *sabl_stack_mark::integers(long n) { return item_address(stack_index(n, integer_mode)); }

extern "C" {

void ewrt_(const int32_t *code) {
    for (const sabl_message &m : messages) {
        if (m.code != *code) continue;
        // Errors are the run time's error line and exit; a warning becomes
        // the S warning of the same text instead of a bare line.
        if (m.code >= 100) rtl_abort(m.text);
        s_warning(S_evaluator, "%s", m.text);
        return;
    }
}

void twrt_(const int32_t *) {}

} // extern "C"
