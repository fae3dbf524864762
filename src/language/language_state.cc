// Dropping the language state.
#include "language/language_state.h"

void drop_language_state(engine_record &engine) {
    delete engine.language;
    engine.language = nullptr;
}
