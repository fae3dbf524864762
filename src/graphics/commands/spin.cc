// The spin command: the data matrix centred per column and scaled, each
// column to [-1, 1] or all by the factor of the widest, handed with its
// column labels, plot type and highlight flags to the device's interactive
// spin plot on a new page.  Nothing comes back.
#include <algorithm>

#include "ffi/ffi.h"
#include "graphics/engine/device.h"
#include "graphics/engine/engine.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/input_commands.h"
#include "graphics/commands/matrix_args.h"
#include "graphics/commands/commands_state.h"
#include "stats/classic/classic.h"

int32_t zspin_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().spin_name, {"x", "collab", "highlight", "type", "equalscale", "labex"})) return 3;
    const int32_t xe = f.find("x", lookup::partial);
    if (!xe) return f.fail("missing argument x ");
    const matrix_arg m = matrix_of(xe, false);
    int32_t collab = f.find("collab", lookup::exact);
    if (collab) collab = coerced(collab, OLD_S_CHARACTER, false);
    int32_t highlight = f.find("highlight", lookup::exact);
    if (highlight) highlight = coerced(highlight, OLD_S_INTEGER, false);
    const int32_t type = f.find("type", lookup::exact);
    const char *typetext = type ? first_string_of(type) : "p";
    const bool equal = first_logical(f, "equalscale", false, lookup::exact);
    const float labex = first_real(f, "labex", 0.8f, lookup::exact);
    if (const int32_t r = f.check_leftovers()) return r;
    const int32_t nrow = m.nrow, ncol = m.ncol;
    if (highlight && entry_length(highlight) != nrow)
        return f.fail("highlight vector must have one value for each observation");
    if (collab && entry_length(collab) != ncol) return f.fail("collab vector must have one entry for each variable");
    const std::vector<int32_t> columns = labels_or(collab, ncol, "Var");
    std::vector<int32_t> flags(static_cast<size_t>(nrow > 0 ? nrow : 1), 0);
    if (highlight) std::copy_n(item_address(item_address(highlight)[3]), nrow, flags.begin());

    // A file device has no pointer to brush or spin with: said here, under the command's name.
    if (drawing_mode(S_evaluator) && !(device_usable() && current_device()->ops.dev_spin))
        return f.fail("the current device cannot spin: it reads no pointer (use a screen device)");
    std::vector<float> scale;
    std::vector<float> x = centred_columns(m, scale);
    const float common = scale.empty() ? 1.0f : *std::min_element(scale.begin(), scale.end());
    for (int32_t j = 0; j < ncol; j++)
        for (int32_t i = 0; i < nrow; i++)
            x[static_cast<size_t>(j) * nrow + i] *= equal ? common : scale[static_cast<size_t>(j)];
    {
        interactive_page page(labex);
        zspinz_(x.data(), &nrow, &ncol, columns.data(), char_address(columns[0]), typetext, flags.data(), 1, 1);
    }
    return f.finish();
}
