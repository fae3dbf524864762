// The frame objects of the session frame 0 and the session meta-data frame
// -1.  Each is an empty list made in its own storage frame, which is never
// cleared, so the objects live for the whole session.
#include "db/session.h"
#include "db/db_state.h"

#include "storage/alloc.h"

namespace {


s_object *make_in_frame(long frame, evaluator_record *ev) {
    scoped_alloc_frame in_frame(frame, ev);
    s_object *obj = alcvec(S_MODE_LIST, 0, ev);
    return obj;
}

}  // namespace

void session_frames_init(evaluator_record *ev) {
    if (!db_st().session_frame) db_st().session_frame = make_in_frame(SESSION_FRAME, ev);
    if (!db_st().session_meta_frame) db_st().session_meta_frame = make_in_frame(SESSION_META_FRAME, ev);
}

// The storage goes with the frames (released by the allocator's clean-up).
void session_frames_initCleanup() {
    db_st().session_frame = nullptr;
    db_st().session_meta_frame = nullptr;
}

s_object *session_frame_object(long frame) {
    if (frame == SESSION_FRAME) return db_st().session_frame;
    if (frame == SESSION_META_FRAME) return db_st().session_meta_frame;
    return nullptr;
}

long session_frame_number(const s_object *frame_object) {
    if (frame_object && frame_object == db_st().session_frame) return SESSION_FRAME;
    if (frame_object && frame_object == db_st().session_meta_frame) return SESSION_META_FRAME;
    return 1;
}
