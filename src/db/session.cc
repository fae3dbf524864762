// The frame objects of the session frame 0 and the session meta-data frame
// -1.  Each is an empty list made in its own storage frame, which is never
// cleared, so the objects live for the whole session; storage keeps them
// (storage/frames.h) once they are registered there.
#include "db/session.h"

#include "storage/storage.h"

namespace {


s_object *make_in_frame(long frame, evaluator_record *ev) {
    scoped_alloc_frame in_frame(frame, ev);
    s_object *obj = alcvec(S_MODE_LIST, 0, ev);
    return obj;
}

}  // namespace

void session_frames_init(evaluator_record *ev) {
    s_object *session = session_frame_object(SESSION_FRAME);
    if (!session) {
        session = make_in_frame(SESSION_FRAME, ev);
        register_session_frames(session, session_frame_object(SESSION_META_FRAME));
    }
    if (!session_frame_object(SESSION_META_FRAME))
        register_session_frames(session, make_in_frame(SESSION_META_FRAME, ev));
}

// The storage goes with the frames (released by the allocator's clean-up).
void session_frames_initCleanup() { register_session_frames(nullptr, nullptr); }
