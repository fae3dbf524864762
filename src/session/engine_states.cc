// Dropping an engine's state records, folder by folder, from the top down.
#include "session/engine_states.h"

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "stats/cluster/cluster.h"
#include "core/core.h"
#include "data/dates/dates.h"
#include "db/db.h"
#include "debugger/debugger.h"
#include "graphics/commands/commands.h"
#include "graphics/devices/devices.h"
#include "stats/distributions/distributions.h"
#include "eval/eval_state.h"
#include "ffi/ffi.h"
#include "frontend/services/services.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "io/io_state.h"
#include "language/language.h"
#include "numerical/elementary/elementary.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "numerical/linpack/linpack.h"
#include "numerical/optimisation/optimisation.h"
#include "stats/models/models.h"
#include "stats/robust/robust.h"
#include "session/session_state.h"
#include "stats/smooth/smooth.h"
#include "stats/classic/classic.h"
#include "storage/storage.h"
#include "data/import/import.h"
#include "data/transfer/transfer.h"
#include "stats/survival/survival.h"
#include "stats/timeseries/timeseries.h"

void drop_engine_states(engine_record &engine) {
    drop_session_state(engine);
    drop_import_state(engine);
    drop_transfer_state(engine);
    drop_frontend_state(engine);
    drop_debugger_state(engine);
    drop_timeseries_state(engine);
    drop_dates_state(engine);
    drop_survival_state(engine);
    drop_cluster_state(engine);
    drop_robust_state(engine);
    drop_smooth_state(engine);
    drop_models_state(engine);
    drop_devices_state(engine);
    drop_commands_state(engine);
    drop_plots_state(engine);
    drop_graphics_state(engine);
    drop_classic_state(engine);
    drop_optimisation_state(engine);
    drop_linear_algebra_state(engine);
    drop_linpack_state(engine);
    drop_distributions_state(engine);
    drop_elementary_state(engine);
    drop_ffi_state(engine);
    drop_builtins_state(engine);
    drop_classes_state(engine);
    drop_db_state(engine);
    drop_eval_state(engine);
    drop_language_state(engine);
    drop_io_state(engine);
    drop_storage_state(engine);
    drop_core_state(engine);
}
