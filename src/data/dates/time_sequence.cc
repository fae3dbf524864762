// Sequences by relative steps.  Each step moves the previous element on the
// start's zone clock; a step that stands still or turns back stops the
// routine rather than loop or return a sequence out of order.
#include "data/dates/time_sequence.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "data/dates/dates_state.h"
#include "data/dates/relative_time.h"
#include "data/dates/time_objects.h"
#include "data/dates/zone_list.h"
#include "ffi/ffi_types.h"

namespace {

// Builds a sequence of times by moving a start time by one relative step again and again.
// time_rel_seq checks its arguments, then loops over rtime_move_gmt and uses compare to hold each
// new element against the one before it. Days and milliseconds grow in two parallel vectors and
// are copied at the end into an object made like the start. The session setting
// avoid_bad_start_day, changed through s_set_avoid_bad_start_day, decides whether the start is
// taken as it stands or is first stepped back from.
KELB_ARG_SIGNATURES(dates_time_sequence_signatures) = {
    {"s_set_avoid_bad_start_day", "value:int[1]"},
};

constexpr int32_t kNA = static_cast<int32_t>(S_NA_WORD);

// -1, 0 or +1 as a is before, at or after b.
int compare(int32_t ad, int32_t am, int32_t bd, int32_t bm) {
    // Days decide first; milliseconds matter only within the same day.
    if (ad != bd) return ad < bd ? -1 : 1;
    if (am != bm) return am < bm ? -1 : 1;
    return 0;
}

// The first element of a time argument; stops on a bad argument, warns
// when there are more.
void first_time(s_object *x, const char *more, int32_t *d, int32_t *m, const char **zone, evaluator_record *ev) {
    int32_t *days, *ms;
    long n;
    if (!is_time_date(x) || !time_get_pieces(x, nullptr, &days, &ms, &n, nullptr, zone, nullptr, ev) || n < 1)
        s_error(ev, "Invalid time argument in C function time_rel_seq");
    if (n > 1) s_warning(ev, "%s", more);
    *d = days[0];
    *m = ms[0];
}

}  // namespace

extern "C" S_EXPORT s_object *time_rel_seq(s_object *start, s_object *end, s_object *length, s_object *by_length,
                                           s_object *relative, s_object *holidays, s_object *zones) {
    evaluator_record *ev = S_evaluator;
    // NA is refused here because it would otherwise count as a nonzero value, that is, as true.
    if (!by_length || by_length->mode != S_MODE_LGL || by_length->length < 1 || by_length->value.Long[0] == kNA)
        s_error(ev, "Problem extracting data from fourth argument in C function time_rel_seq");
    const bool by_len = by_length->value.Long[0] != 0;
    int32_t sd, sm, ed = 0, em = 0;
    const char *zone_name = nullptr;
    first_time(start, "Start time has multiple elements; only the first will be used", &sd, &sm, &zone_name, ev);
    const zone_record *zone = find_zone(zone_name, zones, ev);
    if (!zone) s_error(ev, "Unknown or unreadable time zone in C function time_rel_seq");
    // With by_length true the end is not read at all, and ed and em keep their zeros, which
    // nothing below uses in that mode.
    if (!by_len) first_time(end, "End time has multiple elements; only the first will be used", &ed, &em, nullptr, ev);
    std::vector<int32_t> hol;
    int bad_zone = 0;
    // A negative result stops at once, with a flag telling a zone failure from a bad argument. A
    // result of 0 is reported further down, after the checks of the relative time and the length.
    const int got = rtime_holidays(holidays, zones, &hol, &bad_zone, ev);
    if (got < 0 && bad_zone) s_error(ev, "Unknown or unreadable time zone for holidays in C function time_rel_seq");
    if (got < 0) s_error(ev, "Invalid holiday argument in C function time_rel_seq");
    if (!relative || relative->mode != S_MODE_CHAR || relative->length < 1 || !relative->value.String[0] ||
        relative->value.String[0] == na_string)
        s_error(ev, "Problem extracting relative time strings in C function time_rel_seq");
    if (relative->length > 1) s_warning(ev, "Relative time has multiple elements; only the first will be used");
    const char *step = relative->value.String[0];
    long want = 0;
    if (by_len) {
        if (!length || length->mode != S_MODE_INT || length->length < 1)
            s_error(ev, "Problem extracting data from third argument in C function time_rel_seq");
        // An NA length passes this test and is stopped after the holiday check, so the order of
        // these lines decides which message a call with several bad arguments gets.
        if (length->value.Long[0] != kNA && length->value.Long[0] < 0) s_error(ev, "Length cannot be less than zero");
        if (length->length > 1) s_warning(ev, "Length has multiple elements; only the first will be used");
    }
    if (got == 0) s_error(ev, "Bad holiday data in C function time_rel_seq");
    if (by_len) {
        if (length->value.Long[0] == kNA) s_error(ev, "NA not allowed in sequence");
        want = length->value.Long[0];
    } else if (ed == kNA || em == kNA) {
        s_error(ev, "NA not allowed in sequence");
    }
    // A length of 0 returns before the start is tested for NA, so an NA start still gives an empty
    // sequence here.
    if (by_len && want == 0) return time_create_like(start, 0, nullptr, nullptr, ev);
    if (sd == kNA || sm == kNA) s_error(ev, "NA not allowed in sequence");
    // The direction is +1 for an end after the start and -1 for an end before it. With a given
    // length it begins as 0, meaning not yet known, and the first step sets it.
    int direction = by_len ? 0 : compare(ed, em, sd, sm);
    const int32_t *hp = hol.data();
    const long hn = static_cast<long>(hol.size());

    std::vector<int32_t> days, ms;
    int32_t pd = sd, pm = sm;  // the element before the next one
    bool have_prev = false;    // pd, pm is an element of the sequence
    // With the setting on, the start is stepped back once, so the first element is itself the
    // result of a step. A step with 'a' as its second character is exempt and begins at the start.
    // The length test comes first so that step[1] is not read past the end of an empty string.
    if (dates_st().avoid_bad_start_day && !(std::strlen(step) > 1 && step[1] == 'a')) {
        // The reversed step is an edited copy of at most 99 characters; a leading "+2" turns into
        // "-2" and the rest stays as it is.
        std::string back(step, std::strlen(step) < 99 ? std::strlen(step) : 99);
        if (back[0] == '+') back[0] = '-';
        else if (back[0] == '-') back[0] = '+';
        if (!rtime_move_gmt(&pd, &pm, zone, back.c_str(), hp, hn))
            s_error(ev, "Could not subtract relative time in C function time_rel_seq");
    } else {
        days.push_back(sd);
        ms.push_back(sm);
        have_prev = true;
    }
    bool passed = false;
    const long limit = 50000000;  // far beyond any sequence a session can hold
    for (;;) {
        if (by_len && static_cast<long>(days.size()) >= want) break;
        if (!by_len) {
            if (direction == 0) break;
            // An element equal to the end is kept; the loop stops once one lies beyond it. From
            // day 10 to day 15 by 2 days the loop makes 10, 12, 14 and 16, and 16 is dropped
            // afterwards. The stepped-back point is not an element, so have_prev keeps it out of
            // this test.
            if (have_prev && compare(pd, pm, ed, em) == direction) {
                passed = true;
                break;
            }
        }
        if (static_cast<long>(days.size()) >= limit) s_error(ev, "Could not allocate memory in C function time_rel_seq");
        if ((days.size() & 65535) == 0) check_signals(ev);  // millions of steps take seconds
        // The move works on a copy, because pd and pm are still needed to tell which way the step
        // went.
        int32_t nd = pd, nm = pm;
        if (!rtime_move_gmt(&nd, &nm, zone, step, hp, hn))
            s_error(ev, "Could not add relative time in C function time_rel_seq");
        const int moved = compare(nd, nm, pd, pm);
        if (moved == 0) s_error(ev, "Relative date addition resulted in stationary time");
        if (direction != 0 && moved != direction)
            s_error(ev, "Relative date addition resulted in non-monotonic sequence");
        // The first move fixes the direction of a sequence of given length, and a later step the
        // other way stops the routine.
        if (by_len && direction == 0) direction = moved;
        days.push_back(nd);
        ms.push_back(nm);
        pd = nd;
        pm = nm;
        have_prev = true;
    }
    // The element that showed the end was passed is the last one pushed, so one pop from each
    // vector is enough.
    if (passed && !days.empty()) {
        days.pop_back();
        ms.pop_back();
    }
    int32_t *od, *om;
    s_object *value = time_create_like(start, static_cast<long>(days.size()), &od, &om, ev);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!days.empty()) {
        std::memcpy(od, days.data(), days.size() * sizeof(int32_t));
        std::memcpy(om, ms.data(), ms.size() * sizeof(int32_t));
    }
    return value;
}

// The argument is both input and output. A negative value reads the setting without changing it,
// and any other is stored as 0 or 1, so 5 is stored as 1. Passing back the value received restores
// the earlier state.
extern "C" S_EXPORT void s_set_avoid_bad_start_day(int32_t *value) {
    if (!value) return;
    dates_state &st = dates_st();
    const int32_t previous = st.avoid_bad_start_day;
    if (*value >= 0) st.avoid_bad_start_day = *value != 0;
    *value = previous;
}
