// Device records, their templates and the device table: every open graphics
// device is one record made from its driver's template; device 1 is the null
// device, which answers every drawing request with an error.  Drivers
// include this header; the primitives (primitives.h) call the operations of
// the current record.
//
// Invariants: the parameter block bgrp() always holds the current device's
// parameters and each other open record keeps its own copy in par_save; a
// table entry is the only owner of its record; exactly one record (the null
// device when nothing else) is current once device_init has run.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

struct evaluator_record;
struct display_list_head;

// The slot numbers of the device operations, in the order of the device
// operation table (the members of device_ops below).
enum device_slot : int {
    SLOT_CLOSE = 7, SLOT_FLUSH, SLOT_SIGNALLED, SLOT_POINTS, SLOT_LINES, SLOT_POLYGON, SLOT_TEXT,
    SLOT_SEGMENTS, SLOT_EJECT, SLOT_READ_PEN, SLOT_MENU, SLOT_HOOK, SLOT_SEEK, SLOT_PUT_CHAR,
    SLOT_LINE_TO, SLOT_STRING_LENGTH, SLOT_QUERY_XY, SLOT_IMAGE, SLOT_SAVE, SLOT_REFRESH, SLOT_BRUSH,
    SLOT_SPIN, SLOT_SET_MODE, SLOT_ACTIVATE, SLOT_AXIS,
};
// S_gr_things' index k reaches the slot k + 6.
constexpr long gr_things_index(device_slot slot) { return slot - 6; }

// Operations, each with its arguments by address and the evaluator last.  A
// null slot is an operation the driver lacks.
struct device_ops {
    void (*dev_close)(evaluator_record *ev) = nullptr;                                   // 7
    void (*dev_flush)(evaluator_record *ev) = nullptr;                                   // 8
    void (*dev_signalled)(evaluator_record *ev) = nullptr;                               // 9
    void (*dev_points)(const float *x, const float *y, const int32_t *n, evaluator_record *ev) =
        nullptr;                                                                      // 10
    void (*dev_lines)(const float *x, const float *y, const int32_t *n, evaluator_record *ev) =
        nullptr;                                                                      // 11
    void (*dev_polygon)(const float *x, const float *y, const int32_t *n, evaluator_record *ev) =
        nullptr;                                                                      // 12
    // One string of n characters at (x, y); adj 0 left, 0.5 centre, 1 right.
    void (*dev_text)(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
                 evaluator_record *ev) = nullptr;                                     // 13
    void (*dev_segments)(const float *x0, const float *y0, const float *x1, const float *y1,
                     const int32_t *n, evaluator_record *ev) = nullptr;               // 14
    void (*dev_eject)(evaluator_record *ev) = nullptr;                                   // 15
    // Up to n_max points in user coordinates (0 asks for one).
    void (*dev_read_pen)(float *x, float *y, int32_t *n_read, const int32_t *n_max,
                     evaluator_record *ev) = nullptr;                                 // 16
    // The selection of the S_menu call, as an S object.
    s_object *(*dev_menu)(s_object *call, s_object *args, evaluator_record *ev) = nullptr;  // 17
    // values and n, like results and n_results, may come back shortened by
    // a device that answers them.
    void (*dev_hook)(const int32_t *code, float *values, int32_t *n, float *results,
                 int32_t *n_results, evaluator_record *ev) = nullptr;                 // 18
    void (*dev_seek)(const int32_t *ix, const int32_t *iy, evaluator_record *ev) = nullptr;  // 19
    void (*dev_put_char)(const char *c, const float *rotation, evaluator_record *ev) = nullptr;  // 20
    void (*dev_line_to)(const int32_t *ix, const int32_t *iy, evaluator_record *ev) = nullptr;  // 21
    void (*dev_string_length)(const char *s, float *result, evaluator_record *ev) = nullptr;    // 22
    void (*dev_query_xy)(int32_t *ix, int32_t *iy, int32_t *status, evaluator_record *ev) =
        nullptr;                                                                      // 23
    void (*dev_image)(const float *x, const float *y, const float *z, const int32_t *nx,
                  const int32_t *ny, const int32_t *nz, const float *zmin, const float *zmax,
                  const float *blank, evaluator_record *ev) = nullptr;                // 24
    void (*dev_save)(const char *parameters, const int32_t *length, evaluator_record *ev) =
        nullptr;                                                                      // 25
    void (*dev_refresh)(evaluator_record *ev) = nullptr;                                 // 26
    // The brush and spin commands' 12 and 7 argument addresses, passed on unchanged.
    void (*dev_brush)(void *const *args, evaluator_record *ev) = nullptr;                // 27
    void (*dev_spin)(void *const *args, evaluator_record *ev) = nullptr;                 // 28
    void (*dev_set_mode)(const char *mode, evaluator_record *ev) = nullptr;              // 29
    void (*dev_activate)(const int32_t *on, const int32_t *number, evaluator_record *ev) =
        nullptr;                                                                      // 30
    // result in: 0 an axis, 1 the library has finished the axes; out: nonzero
    // when the device drew the axis.
    void (*dev_axis)(const int32_t *side, const float *labline, const float *axline, const float *at,
                 const float *values, char **strings, const int32_t *n, const int32_t *lablen,
                 const int32_t *c, int32_t *result, evaluator_record *ev) = nullptr;  // 31
};

// A driver's static description, copied whole into each new record.
struct device_template {
    const char *name = "";              // the device's name, for listings and logs
    long private_count = 0;             // words of driver-private state
    const float *private_init = nullptr;  // their initial values, or null for zeros
    void (*open)() = nullptr;           // the driver's open routine (never called through here)
    int symbol_font = 0;                // font number of Symbol when not 8 (annotation's glyph font)
    device_ops ops;
};

struct device_record {
    int32_t dev_active = 0;                       // 1 once made current; nothing clears it
    int32_t dev_number = 0;                       // position in the table, from 1
    display_list_head *dev_display_list = nullptr;  // null: recording inhibited
    float *dev_par_save = nullptr;                // 200 words: bgrp() while not current
    long dev_private_count = 0;                   // words of driver-private state
    float *dev_private = nullptr;                 // null when the count is 0
    const device_template *from = nullptr;    // the template it was made from
    device_ops ops;
};

// The null device's record (its save area is attached by device_init).
device_record null_device_record();

// ---- the table ----

// Makes the table with the null device current; the library sets the page
// and its defaults afterwards (graphics/plots/plots.h).
void device_table_init(evaluator_record *ev);
// A new record from the template under the lowest free number (0) or in
// place of the open device number; not made current.
device_record *new_device(const device_template *tmpl, long number, evaluator_record *ev);
// Takes back a device whose open failed: the record freed, its number free
// and the device current before it current again.
void remove_device(device_record *record, long previous, evaluator_record *ev);
// Makes a device current, with the activate calls and the parameter swap.
void set_device(long number, evaluator_record *ev);
int device_exists(long number);
device_record *get_devicep(long number);
device_record *current_device();
// The current device is usable: not the null device, and active.
bool device_usable();
// Closes every device from the highest number down (session exit action).
void gr_wrap(evaluator_record *ev);
// The count of numbers ever handed out, and the table's capacity.
long devices_ever_used();
long devices_allocated();

extern "C" {
S_EXPORT int32_t S_swap_device(int32_t number);
S_EXPORT void S_set_device(int32_t *which);
S_EXPORT void S_shutdown_device(int32_t *which);
S_EXPORT void S_current_device(int32_t *which);
S_EXPORT void S_next_device(int32_t *which);
S_EXPORT void S_prev_device(int32_t *which);
S_EXPORT void S_device_status();
S_EXPORT int32_t S_request_device_change(int32_t which);
S_EXPORT void S_schedule_action();
S_EXPORT s_object *S_menu(s_object *call, s_object *args, evaluator_record *ev);
// The library's report: a warning unless err (word 95) is negative; always 1.
// Hidden lengths come after the pointers, as .Fortran passes them.
S_EXPORT int32_t zerrpz_(const char *name, const char *message, size_t name_len, size_t message_len);
}
