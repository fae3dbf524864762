// Stand-ins for the evaluator's lookups in its frames, which the search
// along frames and databases asks first: answered from the frames' own
// tables while the object lives (the layer fixture's answers, none found,
// come back after it).
#pragma once

#include "core/core.h"
#include "layer_fixture.h"
#include "db/db.h"
#include "storage/storage.h"

namespace db_test {

class frame_lookups {
  public:
    // The layers come up first: their start-up fills the entries replaced here.
    frame_lookups() : saved((kelb_test::start_layers(), upcalls())) {
        upcalls().find_local = [](s_object *name, int *, evaluator_record *ev) {
            return frame_lookup(name, ev->cur_frame, ev);
        };
        upcalls().find_in_frame = [](s_object *name, long f, evaluator_record *ev) {
            return frame_lookup(name, f, ev);
        };
    }
    ~frame_lookups() {
        upcalls().find_local = saved.find_local;
        upcalls().find_in_frame = saved.find_in_frame;
    }
    frame_lookups(const frame_lookups &) = delete;
    frame_lookups &operator=(const frame_lookups &) = delete;

  private:
    s_upcalls saved;
};

}  // namespace db_test
