// The brush command: the data matrix scaled column by column to [-1, 1],
// with its column and row labels, handed to the device's interactive brush
// plot on a new page; the cases the device reports chosen are the value.
// The device's answer is checked before it is read: a count outside
// 0..nrow or a case outside 1..nrow is an error, never a read past the vectors.
#include <string>

#include "ffi/ffi.h"
#include "graphics/engine/device.h"
#include "graphics/engine/engine.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/input_commands.h"
#include "graphics/commands/matrix_args.h"
#include "graphics/commands/commands_state.h"
#include "stats/classic/classic.h"

int32_t zbrush_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().brush_name, {"data", "collab", "rowlab", "hist", "spin", "labex", "PAR"})) return 3;
    const int32_t data = f.find("data", lookup::partial);
    if (!data) return f.fail("missing argument data ");
    const matrix_arg m = matrix_of(data, false);
    int32_t collab = f.find("collab", lookup::exact);
    if (collab) collab = coerced(collab, OLD_S_CHARACTER, false);
    int32_t rowlab = f.find("rowlab", lookup::exact);
    if (rowlab) rowlab = coerced(rowlab, OLD_S_CHARACTER, false);
    const bool hist = first_logical(f, "hist", false, lookup::exact);
    const bool spin = first_logical(f, "spin", true, lookup::exact);
    const float labex = first_real(f, "labex", 0.8f, lookup::exact);
    f.take_par();
    if (const int32_t r = f.check_leftovers()) return r;
    const int32_t nrow = m.nrow, ncol = m.ncol;
    if (ncol < 2) return f.fail("data matrix needs at least two columns");
    if (spin && ncol < 3) return f.fail("data matrix needs at least three columns");
    if (collab && entry_length(collab) != ncol) return f.fail("length of collab should be ncol(data)");
    if (rowlab && entry_length(rowlab) != nrow) return f.fail("length of rowlab should be nrow(data)");
    const std::vector<int32_t> columns = labels_or(collab, ncol, "Var"), rows = labels_or(rowlab, nrow, "Case");

    // A file device has no pointer to brush or spin with: said here, under the command's name.
    if (drawing_mode(S_evaluator) && !(device_usable() && current_device()->ops.dev_brush))
        return f.fail("the current device cannot brush: it reads no pointer (use a screen device)");
    std::vector<float> scale;
    std::vector<float> x = centred_columns(m, scale);
    for (int32_t j = 0; j < ncol; j++)
        for (int32_t i = 0; i < nrow; i++) x[static_cast<size_t>(j) * nrow + i] *= scale[static_cast<size_t>(j)];
    std::vector<int32_t> chosen(static_cast<size_t>(nrow > 0 ? nrow : 1), 0), highlight = chosen;
    int32_t count = 0;
    const int32_t h = hist, s = spin;
    {
        interactive_page page(labex);
        zbrshz_(x.data(), &nrow, &ncol, &h, &s, columns.data(), char_address(columns[0]), rows.data(),
                char_address(rows[0]), highlight.data(), chosen.data(), &count, 1, 1);
    }
    if (count < 0 || count > nrow)
        return f.fail("the device answered " + std::to_string(count) + " chosen cases of " + std::to_string(nrow));
    for (int32_t k = 0; k < count; k++)
        if (chosen[static_cast<size_t>(k)] < 1 || chosen[static_cast<size_t>(k)] > nrow)
            return f.fail("the device answered the case " + std::to_string(chosen[static_cast<size_t>(k)]) +
                          " of " + std::to_string(nrow));
    if (count > 0) f.add(new_integers(chosen.data(), count), "chosen");
    return f.finish();
}
