// Dropping the session state.
#include "session/session_state.h"

void drop_session_state(engine_record &engine) {
    delete engine.session;
    engine.session = nullptr;
}
