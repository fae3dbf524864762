// The accessors of timeDate and timeSpan objects and the time options
// parser.  Slots are found by name on each call, so a class changed at the S
// level is seen at once.
#include "data/dates/time_objects.h"

#include <cstring>

#include "classes/classes.h"
#include "core/core.h"
#include "data/dates/time_span.h"
#include "storage/storage.h"

namespace {

bool of_class(s_object *x, const char *name) { return x && std::strcmp(class_name_of(x), name) == 0; }

// A component of the options list of exactly that mode and length, else null.
s_object *option(s_object *list, const char *name, int mode, int length, evaluator_record *ev) {
    s_object *x = find_comp(list, name, ev);
    return x && x->mode == mode && x->length == length ? x : nullptr;
}

const char *const *option_strings(s_object *list, const char *name, int length, evaluator_record *ev) {
    s_object *x = option(list, name, S_MODE_CHAR, length, ev);
    if (!x) return nullptr;
    // One NA entry rejects the whole table, so users of time_options need no NA test for each
    // name.
    for (int i = 0; i < length; ++i)
        if (x->value.String[i] == na_string) return nullptr;
    return x->value.String;
}

// The cell of a slot in x's element tree, or null.
s_object **slot_cell(s_object *x, const char *slot, evaluator_record *ev) {
    // x_which_comp counts from 1, the tree from 0. The test covers a slot that is not found as
    // well as a position beyond the object's length.
    const long p = x_which_comp(slot, x, ev);
    return p >= 1 && p <= x->length ? &x->value.tree[p - 1] : nullptr;
}

// The cell of element k of the .Data list, or null.
s_object **data_cell(s_object *x, int k, evaluator_record *ev) {
    s_object **cell = time_data_pointer(x, ev);
    s_object *data = cell ? *cell : nullptr;
    // The length test covers k = 0 and k = 1 only, the two values in use.
    if (!data || data->mode != S_MODE_LIST || data->length < 2) return nullptr;
    return &data->value.tree[k];
}

// The integer data of element k of the .Data list; null when it is not an
// integer vector.
s_object *data_part(s_object *x, int k, evaluator_record *ev) {
    s_object **cell = k == 0 ? time_julian_pointer(x, ev) : time_ms_pointer(x, ev);
    s_object *part = cell ? *cell : nullptr;
    return part && part->mode == S_MODE_INT ? part : nullptr;
}

// The pointers refer to the object's own vectors, so writing through them changes x. Null result
// pointers are skipped, and nothing is stored unless both parts are integer vectors of equal
// length.
int get_days_ms(s_object *x, int32_t **days, int32_t **ms, long *length, evaluator_record *ev) {
    s_object *d = data_part(x, 0, ev), *m = data_part(x, 1, ev);
    if (!d || !m || d->length != m->length) return 0;
    if (days) *days = d->value.Long;
    if (ms) *ms = m->value.Long;
    if (length) *length = m->length;
    return 1;
}

// Stores a slot of an object the caller made, with the counts of a bound one.
void put_slot(s_object *object, const char *slot, s_object *value, evaluator_record *ev) {
    const long p = x_which_comp(slot, object, ev);
    if (p < 1) s_error(ev, "internal error: no \"%s\" slot in class \"%s\"", slot, class_name_of(object));
    class_record *cl = object->Class;
    // The object passes as a plain list while set_element stores by position, and gets its own
    // class back afterwards. Without the last step is_time_date and is_time_span would fail on it.
    object->Class = s_list_class();
    set_element(object, p - 1, value, 1, ev);
    object->Class = cl;
}

// Both vectors have length n, as get_days_ms requires. The caller fills them through days and ms;
// the format and zone slots stay as new_S_object made them.
s_object *create_new(const char *class_name, long n, int32_t **days, int32_t **ms, evaluator_record *ev) {
    s_object *x = new_S_object(make_class_and_rep(class_name, ev), ev);
    s_object *data = alcvec(S_MODE_LIST, 2, ev);
    s_object *d = alcvec(S_MODE_INT, n, ev), *m = alcvec(S_MODE_INT, n, ev);
    s_set_element(data, 0, d, ev);
    s_set_element(data, 1, m, ev);
    put_slot(x, ".Data", data, ev);
    if (days) *days = d->value.Long;
    if (ms) *ms = m->value.Long;
    return x;
}

}  // namespace

bool is_time_date(s_object *x) { return of_class(x, "timeDate"); }
bool is_time_span(s_object *x) { return of_class(x, "timeSpan"); }

s_object **time_format_pointer(s_object *x, evaluator_record *ev) {
    return is_time_date(x) || is_time_span(x) ? slot_cell(x, "format", ev) : nullptr;
}

s_object **time_zone_pointer(s_object *x, evaluator_record *ev) {
    // A timeSpan gives null here, which time_get_pieces takes as GMT when it needs only the
    // format.
    return is_time_date(x) ? slot_cell(x, "time.zone", ev) : nullptr;
}

s_object **time_data_pointer(s_object *x, evaluator_record *ev) {
    return is_time_date(x) || is_time_span(x) ? slot_cell(x, ".Data", ev) : nullptr;
}

s_object **time_julian_pointer(s_object *x, evaluator_record *ev) { return data_cell(x, 0, ev); }

s_object **time_ms_pointer(s_object *x, evaluator_record *ev) { return data_cell(x, 1, ev); }

int time_opt_parse(s_object *list, time_options *opt, evaluator_record *ev) {
    *opt = time_options{nullptr, nullptr, nullptr, nullptr, nullptr, 0, "GMT"};
    // The defaults are set before this test, so opt is filled even when the result is 0.
    if (!list || list->mode != S_MODE_LIST) return 0;
    // A component that is missing or has the wrong mode or length keeps its default and is not an
    // error. The pointers lead into the list, which must outlive opt.
    opt->month_name = option_strings(list, "month.name", 12, ev);
    opt->month_abb = option_strings(list, "month.abb", 12, ev);
    opt->day_name = option_strings(list, "day.name", 7, ev);
    opt->day_abb = option_strings(list, "day.abb", 7, ev);
    opt->am_pm = option_strings(list, "am.pm", 2, ev);
    // The century must be a single integer; a double is ignored. NA keeps the default 0.
    if (s_object *c = option(list, "century", S_MODE_INT, 1, ev))
        if (c->value.Long[0] != static_cast<int32_t>(S_NA_WORD)) opt->century = c->value.Long[0];
    if (const char *const *z = option_strings(list, "zone", 1, ev)) opt->zone = z[0];
    return 1;
}

int time_get_pieces(s_object *x, s_object *options, int32_t **days, int32_t **ms, long *length,
                    std::string *format, const char **zone, time_options *opt, evaluator_record *ev) {
    // A format needs both the options list and opt, since its size depends on the name tables; opt
    // alone still needs the list to parse.
    if (!x || (format && (!options || !opt)) || (opt && !options)) return 0;
    if (!is_time_date(x) && !is_time_span(x)) return 0;
    // Done first, so days, ms and length may already be set when a later step returns 0.
    if ((days || ms || length) && !get_days_ms(x, days, ms, length, ev)) return 0;
    const char *zone_name = nullptr;
    if (zone || format) {
        s_object **zcell = time_zone_pointer(x, ev);
        s_object *z = zcell ? *zcell : nullptr;
        // A caller that asks for the zone needs a character time.zone slot, so a timeSpan fails
        // here. A caller that asks only for the format goes on with GMT.
        if (zone && (!z || z->mode != S_MODE_CHAR)) return 0;
        zone_name = "GMT";
        // An empty zone vector means GMT, while an NA name is a failure.
        if (z && z->mode == S_MODE_CHAR && z->length > 0) {
            zone_name = z->value.String[0];
            if (!zone_name || zone_name == na_string) return 0;
        }
        if (zone) *zone = zone_name;
    }
    // Without a format the result only tells success; with one it is the output size from
    // new_out_format.
    if (!format) return opt ? time_opt_parse(options, opt, ev) : 1;
    if (!time_opt_parse(options, opt, ev)) return 0;
    int s = 0, l = 0;
    time_opt_sizes(*opt, &s, &l);
    s_object **fcell = time_format_pointer(x, ev);
    s_object *f = fcell ? *fcell : nullptr;
    if (!f || f->mode != S_MODE_CHAR) return 0;
    const char *text = " ";
    if (f->length > 0) {
        text = f->value.String[0];
        if (!text || text == na_string || !*text) return 0;
    }
    // The zone width comes from the object's own zone name, not from opt->zone.
    return new_out_format(text, format, s, l, static_cast<int>(std::strlen(zone_name)));
}

int tspan_get_pieces(s_object *x, int32_t **days, int32_t **ms, long *length, std::string *format,
                     evaluator_record *ev) {
    if (!is_time_span(x)) return 0;
    if ((days || ms || length) && !get_days_ms(x, days, ms, length, ev)) return 0;
    if (!format) return 1;
    s_object **fcell = time_format_pointer(x, ev);
    s_object *f = fcell ? *fcell : nullptr;
    // Unlike time_get_pieces, an empty format vector is refused at once.
    if (!f || f->mode != S_MODE_CHAR || f->length < 1) return 0;
    const char *text = f->value.String[0];
    if (!text || text == na_string || !*text) return 0;
    *format = text;
    // The format is handed over without conversion by convert_time_pattern, and the result is the
    // size that tspan_output_length gives for it.
    return tspan_output_length(text);
}

s_object *time_create_new(long n, int32_t **days, int32_t **ms, evaluator_record *ev) {
    return create_new("timeDate", n, days, ms, ev);
}

s_object *tspan_create_new(long n, int32_t **days, int32_t **ms, evaluator_record *ev) {
    return create_new("timeSpan", n, days, ms, ev);
}

s_object *time_create_like(s_object *like, long n, int32_t **days, int32_t **ms, evaluator_record *ev) {
    // Anything that is not exactly a timeDate is made a timeSpan, so the caller must have checked
    // the class of like.
    const bool date = is_time_date(like);
    s_object *x = create_new(date ? "timeDate" : "timeSpan", n, days, ms, ev);
    // A slot that is not found in like leaves the new object's own. Only a timeDate has a
    // time.zone slot to set, and put_slot would stop with an error if the slot did not exist.
    if (s_object *f = xact_comp(like, "format", ev)) put_slot(x, "format", f, ev);
    if (date)
        if (s_object *z = xact_comp(like, "time.zone", ev)) put_slot(x, "time.zone", z, ev);
    return x;
}
