// The allocation-frame guard taken only when the frame changes: code on hot
// paths (headers, copies, moves) mostly stays in the frame it is in, and then
// makes no allocator call at all.
#pragma once

#include "core/evaluator.h"
#include "storage/alloc.h"

#include <optional>

// Switches to `frame` for the life of `guard` when it is not the allocation
// frame already.
inline void switch_alloc_frame(std::optional<scoped_alloc_frame> &guard, long frame,
                               evaluator_record *ev) {
    if (frame != ev->alloc_frame) guard.emplace(frame, ev);
}
