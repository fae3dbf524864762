// The dynamic call dispatch: a generated table of 129 call shapes, one per
// argument count from 0 to 128, each calling the address as a function of
// that many word parameters.  On x86-64 every pointer-sized word travels
// in an integer register or a stack slot, so one shape serves any routine
// whose parameters are all pointers (or pointer-sized lengths).
#include <array>
#include <cstdint>
#include <utility>

#include "core/core.h"
#include "ffi/entry_points.h"
#include "ffi/fp_guard.h"

namespace {

constexpr size_t MAX_CALL_WORDS = 128;

template <typename Word, size_t>
using word_at = Word;

template <typename Result, typename Word, size_t... I>
Result call_with(void *address, const Word *a, std::index_sequence<I...>) {
    using routine = Result (*)(word_at<Word, I>...);
    return reinterpret_cast<routine>(address)(a[I]...);
}

template <typename Result, typename Word, size_t N>
Result call_count(void *address, const Word *a) {
    return call_with<Result, Word>(address, a, std::make_index_sequence<N>{});
}

template <typename Result, typename Word, size_t... N>
constexpr auto make_dispatch(std::index_sequence<N...>) {
    return std::array<Result (*)(void *, const Word *), sizeof...(N)>{&call_count<Result, Word, N>...};
}

// .Call: object pointers in, an object pointer out.
constexpr auto call_shapes =
    make_dispatch<s_object *, s_object *>(std::make_index_sequence<MAX_CALL_WORDS + 1>{});
// .C and .Fortran: data pointers and hidden lengths in, nothing out.
constexpr auto word_shapes =
    make_dispatch<void, uintptr_t>(std::make_index_sequence<MAX_CALL_WORDS + 1>{});

void *routine_or_error(const char *symbol, evaluator_record *ev) {
    void *address = get_entry(symbol, ev);
    if (!address) {
        const char *shown = symbol ? symbol : "";
        if (*shown == '_') shown++;
        s_error(ev, "\"%s\" is not a symbol in the load table", shown);
    }
    return address;
}

void check_count(long nargs, evaluator_record *ev) {
    if (static_cast<unsigned long>(nargs) > MAX_CALL_WORDS)
        s_error(ev, "Sorry, no more than 128 arguments allowed in dynamic call");
}

}  // namespace

void do_x(const char *symbol, const uintptr_t *args, long nargs, evaluator_record *ev) {
    void *address = routine_or_error(symbol, ev);
    check_count(nargs, ev);
    word_shapes[static_cast<size_t>(nargs)](address, args);
    check_fp_control_word(symbol, ev);
}

s_object *do_call(void *address, const char *symbol, s_object **args, long nargs,
                  evaluator_record *ev) {
    if (!address) address = routine_or_error(symbol, ev);
    check_count(nargs, ev);
    // Words the routine would read beyond those passed are whatever the
    // registers and stack hold: refuse before calling.
    long declared = engine_routine_arity(symbol, address);
    if (declared > nargs)
        s_error(ev, "C routine \"%s\" called with %ld arguments, previously registered with %ld",
                symbol, nargs, declared);
    s_object *result = call_shapes[static_cast<size_t>(nargs)](address, args);
    check_fp_control_word(symbol, ev);
    return result;
}
