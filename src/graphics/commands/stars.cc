// The star plot commands: one star per row of a matrix, each in its own
// figure page after page (stars), and one key star for a chosen row with
// the column labels at its rays (xstars).  Both check their arguments and
// hand the drawing to the library's star routines.
#include <cstring>
#include <string>
#include <vector>

#include "ffi/ffi.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/command_frame.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/matrix_args.h"
#include "graphics/commands/commands_state.h"
#include "stats/classic/classic.h"

namespace {

// Labels: the strings given, or the numbers 1..n written in decimal.
std::vector<int32_t> labels_or_numbers(int32_t entry, int32_t n) {
    std::vector<int32_t> out;
    if (entry) {
        entry = coerced(entry, OLD_S_CHARACTER, false);
        const int32_t *p = item_address(item_address(entry)[3]);
        out.assign(p, p + entry_length(entry));
        return out;
    }
    for (int32_t i = 1; i <= n; i++) out.push_back(old_s_string(std::to_string(i).c_str()));
    return out;
}

char type_letter(int32_t entry) {
    const char *s = entry ? first_string_of(entry) : "l";
    return s[0] ? s[0] : ' ';
}

// Refused before the layout and the plotting character change: the star
// routines would stop halfway with them changed.
bool known_type(char c) { return c && std::strchr("nplbohsS", c); }

}  // namespace

int32_t zstars_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().stars_name,
                {"x", "full", "scale", "radius", "type", "labels", "head", "max", "byrow", "nrow", "ncol", "PAR"}))
        return 3;
    const int32_t xe = f.find("x", lookup::partial);
    if (!xe) return f.fail("missing argument x ");
    const matrix_arg X = matrix_of(xe, true);
    const int32_t full = first_logical(f, "full", true), scale = first_logical(f, "scale", true);
    const int32_t radius = first_integer(f, "radius", 1);
    const char type = type_letter(f.find("type", lookup::partial));
    const std::vector<int32_t> labels = labels_or_numbers(f.find("labels", lookup::partial), X.nrow);
    const int32_t he = f.find("head", lookup::partial);
    const int32_t head = he ? item_address(item_address(coerced(he, OLD_S_CHARACTER, false))[3])[0]
                            : f.structure_name(xe);
    const int32_t max = first_integer(f, "max", X.nrow);
    const int32_t byrow = first_logical(f, "byrow", false);
    int32_t nrow = first_integer(f, "nrow", 0), ncol = first_integer(f, "ncol", 0);
    f.take_par();
    if (int32_t bad = f.check_leftovers()) return bad;
    if (!known_type(type)) return f.fail("Invalid type");
    // No figure on a page would never finish the pages.
    if (max < 1) return f.fail("max must be at least 1");
    const int32_t nlab = static_cast<int32_t>(labels.size());
    stars_(X.values(), &X.nrow, &X.ncol, &full, &scale, &radius, &type, labels.data(), &nlab, &head, &max, &byrow,
           &nrow, &ncol, 1);
    return f.finish();
}

int32_t zxstar_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().xstars_name, {"x", "full", "scale", "radius", "type", "collab", "sample", "PAR"}))
        return 3;
    const int32_t xe = f.find("x", lookup::partial);
    if (!xe) return f.fail("missing argument x ");
    const matrix_arg X = matrix_of(xe, true);
    const int32_t full = first_logical(f, "full", true), scale = first_logical(f, "scale", true);
    const int32_t radius = first_logical(f, "radius", true);
    const char type = type_letter(f.find("type", lookup::partial));
    const int32_t ce = f.find("collab", lookup::partial);
    const std::vector<int32_t> labels = labels_or_numbers(ce, X.ncol);
    const int32_t se = f.find("sample", lookup::partial);
    const int32_t sample = se ? first_integer(se) : 1;
    f.take_par();
    if (int32_t bad = f.check_leftovers()) return bad;
    if (!known_type(type)) return f.fail("Invalid type");
    if (ce && static_cast<int32_t>(labels.size()) != X.ncol) return f.fail("Wrong number of column labels");
    // A row outside the matrix would be read past its end.
    if (sample < 1 || sample > X.nrow) return f.fail("sample must be a row number from 1 to the number of rows");
    starsy_(X.values(), &X.nrow, &X.ncol, &full, &scale, &type, &radius, labels.data(), &sample, 1);
    return f.finish();
}
