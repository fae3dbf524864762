// The requests of the interactive brush and spin plots: the command's
// argument addresses go to the current device's operation unchanged, with
// the device-call flag set; a picture being collected cannot hold them.
#include <cstdint>

#include "core/core.h"
#include "graphics/engine/device.h"
#include "graphics/engine/graphics_state.h"
#include "graphics/engine/primitives.h"
#include "io/io.h"

namespace {

// The operation run with the device-call flag set; an error raised inside
// leaves the flag set, as every guarded call does, for the task's stop.
template <typename F>
void device_call(bool present, F call, evaluator_record *ev) {
    require_operation(present, ev);
    graphics_st().in_device_call = 1;
    call();
    graphics_st().in_device_call = 0;
}

}  // namespace

void zbrshz_(const float *data, const int32_t *nrow, const int32_t *ncol, const int32_t *hist, const int32_t *spin,
             const int32_t *collab, const char *collabtext, const int32_t *rowlab, const char *rowlabtext,
             const int32_t *highlight, int32_t *chosen, int32_t *count, size_t, size_t) {
    evaluator_record *ev = S_evaluator;
    if (!drawing_mode(ev)) {
        S_newio_fputs("graphics : brush plot cannot be saved as graphics object yet\n", S_newio_stderr);
        S_newio_fflush(S_newio_stderr);
        return;
    }
    device_call(device_usable() && current_device()->ops.dev_brush, [&] {
        void *const args[12] = {const_cast<float *>(data),      const_cast<int32_t *>(nrow),
                                const_cast<int32_t *>(ncol),    const_cast<int32_t *>(hist),
                                const_cast<int32_t *>(spin),    const_cast<int32_t *>(collab),
                                const_cast<char *>(collabtext), const_cast<int32_t *>(rowlab),
                                const_cast<char *>(rowlabtext), const_cast<int32_t *>(highlight),
                                chosen,                         count};
        current_device()->ops.dev_brush(args, ev);
    }, ev);
}

void zspinz_(const float *x, const int32_t *nrow, const int32_t *ncol, const int32_t *collab, const char *collabtext,
             const char *typetext, const int32_t *highlight, size_t, size_t) {
    evaluator_record *ev = S_evaluator;
    if (!drawing_mode(ev)) {
        S_newio_fputs("graphics : spin plot cannot be saved as graphics object yet\n", S_newio_stderr);
        S_newio_fflush(S_newio_stderr);
        return;
    }
    device_call(device_usable() && current_device()->ops.dev_spin, [&] {
        void *const args[7] = {const_cast<float *>(x),         const_cast<int32_t *>(nrow),
                               const_cast<int32_t *>(ncol),    const_cast<int32_t *>(collab),
                               const_cast<char *>(collabtext), const_cast<char *>(typetext),
                               const_cast<int32_t *>(highlight)};
        current_device()->ops.dev_spin(args, ev);
    }, ev);
}
