// The device table: the null device, creating, selecting, listing and
// shutting down devices, the session's wrap-up, the library's error report
// and the text menu that a device may take over.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/core.h"
#include "graphics/engine/device.h"
#include "graphics/engine/display_list.h"
#include "graphics/engine/graphics_state.h"
#include "io/io.h"
#include "language/language.h"
#include "storage/storage.h"

namespace {

// ---- the null device ----

void null_device_noop(evaluator_record *) {}

[[noreturn]] void null_device_error(evaluator_record *ev) {
    s_error(ev, "Graphics attempted before device specified");
}

// Each slot's own signature, all raising the same error.
device_ops null_ops() {
    // Closing, flushing and signalling do nothing here, so the null device can be current during
    // an interrupt or at the session's end without raising an error.
    device_ops o;
    o.dev_close = null_device_noop;
    o.dev_flush = null_device_noop;
    o.dev_signalled = null_device_noop;
    o.dev_points = [](const float *, const float *, const int32_t *, evaluator_record *ev) { null_device_error(ev); };
    o.dev_lines = o.dev_points;
    o.dev_polygon = o.dev_points;
    o.dev_text = [](const float *, const float *, const char *, const int32_t *, const float *,
                evaluator_record *ev) { null_device_error(ev); };
    o.dev_segments = [](const float *, const float *, const float *, const float *, const int32_t *,
                    evaluator_record *ev) { null_device_error(ev); };
    o.dev_eject = null_device_error;
    o.dev_read_pen = [](float *, float *, int32_t *, const int32_t *, evaluator_record *ev) { null_device_error(ev); };
    o.dev_hook = [](const int32_t *, float *, int32_t *, float *, int32_t *,
                evaluator_record *ev) { null_device_error(ev); };
    o.dev_seek = [](const int32_t *, const int32_t *, evaluator_record *ev) { null_device_error(ev); };
    o.dev_line_to = o.dev_seek;
    o.dev_put_char = [](const char *, const float *, evaluator_record *ev) { null_device_error(ev); };
    o.dev_string_length = [](const char *, float *, evaluator_record *ev) { null_device_error(ev); };
    o.dev_query_xy = [](int32_t *, int32_t *, int32_t *, evaluator_record *ev) { null_device_error(ev); };
    o.dev_image = [](const float *, const float *, const float *, const int32_t *, const int32_t *,
                 const int32_t *, const float *, const float *, const float *,
                 evaluator_record *ev) { null_device_error(ev); };
    o.dev_save = [](const char *, const int32_t *, evaluator_record *ev) { null_device_error(ev); };
    o.dev_refresh = null_device_error;
    o.dev_brush = [](void *const *, evaluator_record *ev) { null_device_error(ev); };
    o.dev_spin = o.dev_brush;
    o.dev_set_mode = [](const char *, evaluator_record *ev) { null_device_error(ev); };
    o.dev_axis = [](const int32_t *, const float *, const float *, const float *, const float *, char **,
                const int32_t *, const int32_t *, const int32_t *, int32_t *,
                evaluator_record *ev) { null_device_error(ev); };
    // Callers test both for null: S_menu then falls back on the text menu, and set_device skips
    // the notification.
    return o;  // menu and activate stay empty
}

graphics_state &st() { return graphics_st(); }

// The null device's record and its saved block are members of graphics_state, so neither may be
// deleted. Any other record owns its display list, saved block and private words; a list already
// dropped by S_inhibit_displaylist is null, which delete accepts.
void free_record(device_record *r) {
    if (r == &st().deflt_device) return;
    disp_free_head(r->dev_display_list);
    delete[] r->dev_par_save;
    delete[] r->dev_private;
    delete r;
}

// Closes device number n and frees it: it is current while it closes, then
// restore becomes current.
void close_and_free(long n, long restore, evaluator_record *ev) {
    // restore must name an open device other than n. Otherwise set_device only warns, and
    // cur_device would go on pointing at the record freed below.
    device_record *r = st().device_table[n - 1];
    if (r->ops.dev_close) {
        set_device(n, ev);
        r->ops.dev_close(ev);
    }
    // This must come before the slot is cleared and the record freed, since set_device still calls
    // the outgoing device's dev_activate and copies bgrp into its dev_par_save.
    set_device(restore, ev);
    st().device_table[n - 1] = nullptr;
    free_record(r);
}

// Skips empty slots at the end of the table but stops at 1 without testing it. With five slots of
// which 4 and 5 are empty, the result is 3.
long open_highest() {
    long n = static_cast<long>(st().device_table.size());
    while (n > 1 && !st().device_table[n - 1]) n--;
    return n;
}

}  // namespace

device_record null_device_record() {
    device_record r;
    r.dev_number = 1;
    r.ops = null_ops();
    return r;
}

// Releases memory only, without calling dev_close; closing the devices properly is gr_wrap's work.
graphics_state::~graphics_state() {
    for (device_record *&r : device_table)
        if (r) {
            free_record(r);
            r = nullptr;
        }
}

float *bgrp() { return st().bgrp; }

device_record *current_device() { return st().cur_device; }

// The null device never counts as usable, although set_device marks it active like any other.
bool device_usable() {
    device_record *r = st().cur_device;
    return r && r != &st().deflt_device && r->dev_active;
}

long devices_ever_used() { return st().n_devices_used; }
long devices_allocated() { return st().n_devices_allocated; }

int device_exists(long number) {
    auto &t = st().device_table;
    return number >= 1 && number <= static_cast<long>(t.size()) && t[number - 1] ? 1 : 0;
}

device_record *get_devicep(long number) { return device_exists(number) ? st().device_table[number - 1] : nullptr; }

// Starts the table afresh with only the null device in it. Records left from an earlier table are
// freed without being closed; the loop starts at index 1 because slot 0 holds the null device.
void device_table_init(evaluator_record *ev) {
    graphics_state &g = st();
    for (size_t i = 1; i < g.device_table.size(); i++)
        if (g.device_table[i]) free_record(g.device_table[i]);
    g.device_table.assign(1, &g.deflt_device);
    g.n_devices_used = 1;
    g.n_devices_allocated = 10;
    g.deflt_device = null_device_record();
    std::memset(g.null_save, 0, sizeof g.null_save);
    // Assigning the fresh record above replaced this pointer as well, so it has to be set
    // afterwards, and before set_device copies the block into bgrp.
    g.deflt_device.dev_par_save = g.null_save;
    // With no current device, set_device neither returns early nor tries to save bgrp into a
    // record that was freed above.
    g.cur_device = nullptr;
    set_device(1, ev);
}

// Builds a record from the template and enters it in the table, which then owns it. Number 0 takes
// the lowest free slot; another number replaces the open device of that number. The new device is
// not made current here: the caller does that with set_device.
device_record *new_device(const device_template *tmpl, long number, evaluator_record *ev) {
    graphics_state &g = st();
    if (number != 0) {
        if (!device_exists(number)) s_error(ev, "Invalid device number %ld", number);
        int32_t which = static_cast<int32_t>(number);
        S_shutdown_device(&which);
    } else {
        // The count of numbers handed out rises also when a lower one is
        // reused (it is reported as "ever used"); the table itself grows only
        // when no number below its end is free.
        g.n_devices_used++;
        // With slots 1, 2 and 4 taken this gives 3; with 1 to 4 all taken it gives 5, one past the
        // end.
        number = 1;
        while (number <= static_cast<long>(g.device_table.size()) && g.device_table[number - 1]) number++;
    }
    auto *r = new device_record;
    r->from = tmpl;
    r->ops = tmpl->ops;
    r->dev_private_count = tmpl->private_count;
    // The block starts as zeros, so the first set_device has a full set of words to load.
    r->dev_par_save = new float[bgrp_word::count]();
    r->dev_display_list = disp_alloc_head();
    if (r->dev_private_count > 0) {
        r->dev_private = new float[r->dev_private_count]();
        if (tmpl->private_init)
            std::copy(tmpl->private_init, tmpl->private_init + r->dev_private_count, r->dev_private);
    }
    // Growth is needed for a number past the end, and also when the shutdown above trimmed the
    // slot being replaced. The allocated count then doubles until it exceeds the table size: a
    // tenth slot turns 10 into 20.
    if (number > static_cast<long>(g.device_table.size())) g.device_table.resize(number, nullptr);
    while (static_cast<long>(g.device_table.size()) >= g.n_devices_allocated) g.n_devices_allocated *= 2;
    r->dev_number = static_cast<int32_t>(number);
    g.device_table[number - 1] = r;
    return r;
}

// Takes a device out without calling its dev_close, unlike S_shutdown_device. Nothing happens when
// the table no longer holds this very record under its number.
void remove_device(device_record *record, long previous, evaluator_record *ev) {
    long n = record->dev_number;
    if (get_devicep(n) != record) return;
    // The null device stands in when previous is closed or is the device being removed, so the
    // record is no longer current when it is freed.
    if (!device_exists(previous) || previous == n) previous = 1;
    set_device(previous, ev);
    st().device_table[n - 1] = nullptr;
    free_record(record);
    while (st().device_table.size() > 1 && !st().device_table.back()) st().device_table.pop_back();
}

// Switches devices by exchanging parameter blocks: bgrp holds the live words of the current
// device, and dev_par_save keeps those of the others.
void set_device(long number, evaluator_record *ev) {
    graphics_state &g = st();
    if (!device_exists(number)) {
        s_warning(ev, "set_device : no such device");
        return;
    }
    device_record *r = g.device_table[number - 1];
    if (r == g.cur_device) return;
    if (device_record *old = g.cur_device) {
        if (old->ops.dev_activate) {
            int32_t off = 0;
            old->ops.dev_activate(&off, &old->dev_number, ev);
        }
        // Saved after the deactivation call, so changes which that call makes to bgrp are kept
        // with the old device.
        std::memcpy(old->dev_par_save, g.bgrp, sizeof g.bgrp);
    }
    g.cur_device = r;
    // Loaded before the activation call, so the new device finds its own parameters in bgrp.
    std::memcpy(g.bgrp, r->dev_par_save, sizeof g.bgrp);
    r->dev_active = 1;
    if (r->ops.dev_activate) {
        int32_t on = 1;
        r->ops.dev_activate(&on, &r->dev_number, ev);
    }
}

void gr_wrap(evaluator_record *ev) {
    graphics_state &g = st();
    if (g.device_table.empty()) return;
    // close_and_free only empties slots and leaves the table's length alone, so the numbers stay
    // valid through the loop; the table is cut to the null device afterwards.
    for (long n = static_cast<long>(g.device_table.size()); n >= 2; n--)
        if (g.device_table[n - 1]) close_and_free(n, 1, ev);
    g.device_table.resize(1);
    g.n_devices_used = 1;
    set_device(1, ev);
}

extern "C" {

// Exchanges the blocks as set_device does but without the dev_activate calls, and returns the
// previous number so that the caller can swap back. Number 0 only asks for the current device. A
// result of 0 means that none was current or that the number is not open.
int32_t S_swap_device(int32_t number) {
    graphics_state &g = st();
    evaluator_record *ev = S_evaluator;
    if (number == 0) return g.cur_device ? g.cur_device->dev_number : 0;
    if (!device_exists(number)) {
        s_warning(ev, "S_swap_device : no such device");
        return 0;
    }
    device_record *r = g.device_table[number - 1];
    if (r == g.cur_device) return number;
    int32_t previous = 0;
    if (device_record *old = g.cur_device) {
        std::memcpy(old->dev_par_save, g.bgrp, sizeof g.bgrp);
        previous = old->dev_number;
    }
    g.cur_device = r;
    std::memcpy(g.bgrp, r->dev_par_save, sizeof g.bgrp);
    r->dev_active = 1;
    return previous;
}

void S_set_device(int32_t *which) {
    evaluator_record *ev = S_evaluator;
    if (!device_exists(*which)) {
        s_warning(ev, "No such device, setting device to next device");
        // The replacement is written back through which. With devices 1 to 3 open, a request for 7
        // ends up on 2.
        S_next_device(which);
    }
    set_device(*which, ev);
    // set_device returns early when the device is already current and then leaves dev_active
    // alone, so the flag is set here.
    st().cur_device->dev_active = 1;
}

void S_shutdown_device(int32_t *which) {
    evaluator_record *ev = S_evaluator;
    // noted is the device that will be current after the shutdown: the present one, unless that is
    // the one being closed.
    long noted = st().cur_device ? st().cur_device->dev_number : 1;
    long n = *which;
    if (!device_exists(n) || n == 1) {
        s_warning(ev, "Device %ld does not exist", n);
        return;
    }
    if (n == noted) {
        device_record *r = st().device_table[n - 1];
        // The slot is hidden during the search because S_next_device can return the number it was
        // given. With 2 and 3 open, closing 3 gives 2; closing the only open device gives 1. The
        // record goes back afterwards, since close_and_free looks it up in the table.
        st().device_table[n - 1] = nullptr;
        int32_t next = static_cast<int32_t>(n);
        S_next_device(&next);
        noted = next;
        st().device_table[n - 1] = r;
    }
    // Only empty slots at the end are trimmed below. A gap in the middle stays, so the other
    // devices keep their numbers, and new_device can fill it later.
    close_and_free(n, noted, ev);
    while (st().device_table.size() > 1 && !st().device_table.back()) st().device_table.pop_back();
}

void S_current_device(int32_t *which) { *which = st().cur_device ? st().cur_device->dev_number : 0; }

// Device 1 takes part only when nothing else is open.
void S_next_device(int32_t *which) {
    long w = *which, top = open_highest();
    if (w < 1) {
        *which = 1;
        return;
    }
    for (long n = w + 1; n <= top; n++)
        if (device_exists(n)) {
            *which = static_cast<int32_t>(n);
            return;
        }
    // Wraps round and includes w itself, so a lone device is its own successor. With 2 and 4 open,
    // 4 leads to 2.
    for (long n = 2; n <= std::min(w, top); n++)
        if (device_exists(n)) {
            *which = static_cast<int32_t>(n);
            return;
        }
    *which = 1;
}

void S_prev_device(int32_t *which) {
    long w = *which, top = open_highest();
    for (long n = std::min(w - 1, top); n >= 2; n--)
        if (device_exists(n)) {
            *which = static_cast<int32_t>(n);
            return;
        }
    // Wraps to the highest open device: with 2, 3 and 5 open, 2 leads to 5. A number below 1 also
    // gives the highest, whereas S_next_device answers 1.
    for (long n = top; n >= std::max(w, 2L); n--)
        if (device_exists(n)) {
            *which = static_cast<int32_t>(n);
            return;
        }
    *which = 1;
}

void S_device_status() {
    graphics_state &g = st();
    S_newio_fprintf(S_newio_stdout, "Status of devices (%d allocated, %d ever used):\n",
                    static_cast<int>(g.n_devices_allocated), static_cast<int>(g.n_devices_used));
    // The loop runs to the ever-used count and not to the table's size, so numbers trimmed from
    // the end still appear as shutdown.
    for (long n = 1; n <= g.n_devices_used; n++) {
        if (device_record *r = get_devicep(n))
            S_newio_fprintf(S_newio_stdout, "%2d (which=%2d): %s\n", static_cast<int>(n), r->dev_number,
                            r->dev_active ? "active" : "inactive");
        else
            S_newio_fprintf(S_newio_stdout, "%2d : shutdown\n", static_cast<int>(n));
    }
}

// Only notes the request; the current device does not change here. Returns 0 when accepted, 1 for
// a number that is not open, 2 when it is already current and 3 while an earlier request is
// pending.
int32_t S_request_device_change(int32_t which) {
    graphics_state &g = st();
    evaluator_record *ev = S_evaluator;
    if (!device_exists(which)) return 1;
    if (g.pending_device_change) return 3;
    if (g.cur_device && g.cur_device->dev_number == which) return 2;
    // The dev.set call is built once and kept; later requests only overwrite its integer argument.
    // The caller's allocation setting is put back straight after.
    if (!g.device_change_call) {
        long saved = set_alloc(-2, ev);
        s_object *call = alcvec(S_MODE_FUN_CALL, 2, ev);
        call->value.tree[0] = alc_name("dev.set", ev);
        call->value.tree[1] = alcvec(S_MODE_INT, 1, ev);
        set_alloc(saved, ev);
        g.device_change_call = call;
    }
    g.device_change_call->value.tree[1]->value.Long[0] = which;
    g.pending_device_change = true;
    return 0;
}

void S_schedule_action() {}

int32_t zerrpz_(const char *name, const char *message, size_t name_len, size_t message_len) {
    float err = st().bgrp[bgrp_word::err];
    // A negative err word silences the report, which S_draw_displaylist relies on during a replay.
    // The negated test silences a NaN too.
    if (!(err >= 0)) return 1;
    std::string who(name, std::min<size_t>(name_len, 6));
    // The arguments come with explicit lengths and may hold NUL padding, so both strings are cut
    // at the first NUL.
    who = who.substr(0, std::strlen(who.c_str()));
    std::string text(message, message_len);
    text = text.substr(0, std::strlen(text.c_str()));
    s_warning(S_evaluator, "Graphics error: %s (in %s)", text.c_str(), who.c_str());
    return 1;
}

// Arguments are the items, a flag asking for a graphics menu, and a title. The device's own menu
// is used only if the flag is set and a usable device supplies one; otherwise the text menu runs.
s_object *S_menu(s_object *call, s_object *args, evaluator_record *ev) {
    long nargs = args ? args->length : 0;
    bool graphics = nargs > 1 && logical_value(args->value.tree[1], call, ev);
    device_record *r = st().cur_device;
    if (graphics && device_usable() && r->ops.dev_menu) return r->ops.dev_menu(call, args, ev);
    if (nargs < 1) return S_void;
    s_object *items = coevec(args->value.tree[0], S_MODE_CHAR, 0, 63, ev);
    if (!items || items->length == 0) return S_void;
    const char *title = "";
    if (nargs >= 3) {
        s_object *t = coevec(args->value.tree[2], S_MODE_CHAR, 0, 63, ev);
        if (t && t->length > 0) title = t->value.String[0];
    }
    long choice = menu(items->value.String, items->length, title);
    s_object *answer = alcvec(S_MODE_INT, 1, ev);
    answer->value.Long[0] = static_cast<int32_t>(choice);
    return answer;
}

}  // extern "C"
