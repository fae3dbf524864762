// Dropping the language state.
#include "language/language_state.h"

#include "storage/storage.h"

language_state::~language_state() {
    if (dump.line_buffer) S_ok_free(dump.line_buffer, nullptr);
    // Stays null until the locale's first use, and freelocale requires a valid locale.
    if (c_numeric) freelocale(c_numeric);
}

void drop_language_state(engine_record &engine) {
    delete engine.language;
    // A repeated call then deletes null, which does nothing.
    engine.language = nullptr;
}
