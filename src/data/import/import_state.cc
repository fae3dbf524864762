// Dropping the import folder's state: the open datasets are closed first.
#include "data/import/import_state.h"

#include "data/import/dataset.h"
#include "data/transfer/transfer.h"

import_state::~import_state() {
    drop_datasets(slots);
    if (session_env >= 0) ST_CloseEnvironment(session_env);
}

void drop_import_state(engine_record &engine) {
    delete engine.import;
    engine.import = nullptr;
}
