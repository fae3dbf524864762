// The Excel .xls reader over freexl: one worksheet, its cells read whole at
// open; the names row, the data rows and columns of the range, and each
// column's type (numbers, dates or texts) as for the other worksheets.
#ifdef KELB_HAVE_FREEXL

#include <freexl.h>

#include <fstream>
#include <iterator>

#include "data/transfer/transfer.h"
#include "data/transfer/text_values.h"
#include "data/transfer/transfer_state.h"
#include "data/transfer/workbook_layout.h"
#include "data/transfer/worksheets.h"

namespace {

// Reads one sheet of a workbook completely into a grid when the file is opened, then lets
// worksheet_columns turn that grid into variables and column values. The bytes are checked for
// damage before freexl sees them, and each cell is reduced to a value and a kind. The freexl
// handle lives only inside open, so every way out after it was obtained has to close it.
class excel_reader : public st_column_reader {
public:
    int open(st_env &env, const std::string &path) override {
        // freexl trusts the workbook's chains and record lengths: it is
        // checked first (a file that cannot be read is freexl's to report).
        {
            std::ifstream in(path, std::ios::binary);
            if (in) {
                // The whole file is held in memory for the check and released at the end of this
                // block, before freexl reads it again.
                const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                const std::string damage = workbook_damage(file);
                if (!damage.empty()) {
                    env.error = "Cannot read file " + path + ": damaged " + damage;
                    return -1;
                }
            }
        }
        const void *xls = nullptr;
        if (freexl_open(path.c_str(), &xls) != FREEXL_OK) {
            env.error = "Cannot open file: " + path;
            // A failed open may still have produced a handle, which has to be released as well.
            if (xls) freexl_close(xls);
            return -1;
        }
        unsigned int sheets = 0;
        freexl_get_info(xls, FREEXL_BIFF_SHEET_COUNT, &sheets);
        // Pages count from 0, so a workbook of 3 sheets accepts 0 to 2. The message adds one: page
        // 3 is reported as page 4.
        if (env.txt.page < 0 || static_cast<unsigned>(env.txt.page) >= sheets) {
            env.error = "The workbook " + path + " has " + std::to_string(sheets) + " worksheets; page " +
                        std::to_string(env.txt.page + 1) + " is not one of them.";
            freexl_close(xls);
            return -1;
        }
        unsigned int nrow = 0;
        unsigned short ncol = 0;
        if (freexl_select_active_worksheet(xls, static_cast<unsigned short>(env.txt.page)) != FREEXL_OK ||
            freexl_worksheet_dimensions(xls, &nrow, &ncol) != FREEXL_OK) {
            env.error = "Cannot read the worksheet of " + path;
            freexl_close(xls);
            return -1;
        }
        worksheet_grid grid;
        grid.resize(nrow, ncol);
        for (unsigned r = 0; r < nrow; ++r)
            for (unsigned short c = 0; c < ncol; ++c) {
                FreeXL_CellValue cell;
                // An unreadable cell does not fail the file; it keeps the state the grid gave it
                // when it was sized.
                if (freexl_get_cell_value(xls, r, c, &cell) != FREEXL_OK) continue;
                st_value &v = grid.cell(r, c);
                int &kind = grid.kind(r, c);
                switch (cell.type) {
                case FREEXL_CELL_INT: v.num = cell.value.int_value; v.missing = false; kind = CELL_NUMBER; break;
                case FREEXL_CELL_DOUBLE: v.num = cell.value.double_value; v.missing = false; kind = CELL_NUMBER; break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME: {
                    bool t = false;
                    v.text = cell.value.text_value;
                    // The date arrives from freexl as text and is parsed into a number, with t
                    // telling whether it has a time of day. Text that does not parse makes the
                    // cell missing and empty, not a text cell.
                    v.missing = !read_date(v.text, env.txt.century_cutoff, &v.num, &t);
                    kind = v.missing ? CELL_EMPTY : t ? CELL_DATETIME : CELL_DATE;
                    break;
                }
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                // A time without a date is kept as text. Empty text counts as a missing value, so
                // it does not mark the cell as text.
                case FREEXL_CELL_TIME:
                    v.text = cell.value.text_value ? cell.value.text_value : "";
                    v.missing = v.text.empty();
                    kind = v.missing ? CELL_EMPTY : CELL_TEXT;
                    break;
                default: break;
                }
            }
        // The grid holds its own copies of the texts, so the workbook can be closed before the
        // columns are built.
        freexl_close(xls);
        return worksheet_columns(env, grid, path, columns_, rows_);
    }
};

}  // namespace

std::unique_ptr<st_reader> make_excel_reader() { return std::make_unique<excel_reader>(); }

// Registers a reader only, and the type number passed to the factory is ignored.
KELB_DATA_BACKEND(excel) = {.reader = [](int) { return make_excel_reader(); }};

#endif
