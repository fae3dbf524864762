// Dropping the front-end services' state.
#include "frontend/services/frontend_state.h"

void drop_frontend_state(engine_record &engine) {
    delete engine.frontend;
    engine.frontend = nullptr;
}

std::string &dialog_check_message() { return frontend_st().sdlg_message; }
