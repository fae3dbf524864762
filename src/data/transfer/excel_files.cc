// The Excel .xls back-end over freexl (reading only): one worksheet, its
// cells read whole at open; the names row, the data rows and columns of the
// range, and each column's type (numbers, dates or texts) as for text files.
#ifdef KELB_HAVE_FREEXL

#include <freexl.h>

#include <fstream>
#include <iterator>

#include "data/transfer/stattran.h"
#include "data/transfer/stattran_state.h"
#include "data/transfer/text_values.h"
#include "data/transfer/workbook_layout.h"

namespace {

class excel_reader : public st_column_reader {
public:
    int open(st_env &env, const std::string &path) override {
        // freexl trusts the workbook's chains and record lengths: it is
        // checked first (a file that cannot be read is freexl's to report).
        {
            std::ifstream in(path, std::ios::binary);
            if (in) {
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
            if (xls) freexl_close(xls);
            return -1;
        }
        unsigned int sheets = 0;
        freexl_get_info(xls, FREEXL_BIFF_SHEET_COUNT, &sheets);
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
        std::vector<std::vector<st_value>> grid(nrow, std::vector<st_value>(ncol));
        std::vector<std::vector<int>> kinds(nrow, std::vector<int>(ncol, 0));  // 1 number, 2 text, 4 date, 8 date-time
        for (unsigned r = 0; r < nrow; ++r)
            for (unsigned short c = 0; c < ncol; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(xls, r, c, &cell) != FREEXL_OK) continue;
                st_value &v = grid[r][c];
                switch (cell.type) {
                case FREEXL_CELL_INT: v.num = cell.value.int_value; v.missing = false; kinds[r][c] = 1; break;
                case FREEXL_CELL_DOUBLE: v.num = cell.value.double_value; v.missing = false; kinds[r][c] = 1; break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME: {
                    bool t = false;
                    v.text = cell.value.text_value;
                    v.missing = !read_date(v.text, env.txt.century_cutoff, &v.num, &t);
                    kinds[r][c] = v.missing ? 0 : t ? 8 : 4;
                    break;
                }
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_TIME:
                    v.text = cell.value.text_value ? cell.value.text_value : "";
                    v.missing = v.text.empty();
                    kinds[r][c] = v.missing ? 0 : 2;
                    break;
                default: break;
                }
            }
        freexl_close(xls);
        // The names row (from 1), then the data rows and columns of the range.
        const long name_row = env.txt.vname_row;
        const long first_data = name_row > 0 ? name_row : 0;
        const long first = first_data + (env.txt.first_row < 0 ? 0 : env.txt.first_row);
        long last = static_cast<long>(nrow) - 1;
        if (env.txt.last_row >= 0) last = std::min(last, first_data + env.txt.last_row);
        const long c0 = env.txt.first_col < 0 ? 0 : env.txt.first_col;
        long c1 = static_cast<long>(ncol) - 1;
        if (env.txt.last_col >= 0) c1 = std::min(c1, env.txt.last_col);
        env.vars.clear();
        for (long c = c0; c <= c1; ++c) {
            int seen = 0;
            for (long r = first; r <= last; ++r) seen |= kinds[r][c];
            st_var v;
            if (name_row > 0 && name_row <= static_cast<long>(nrow) && !grid[name_row - 1][c].missing) {
                const st_value &h = grid[name_row - 1][c];
                if (kinds[name_row - 1][c] == 1) append_number(v.name, h.num, '.');
                else v.name = h.text;
            } else {
                v.name = "Col" + std::to_string(c + 1);
            }
            v.type = seen == 1 || seen == 0 ? ST_NUMERIC : seen == 4 ? ST_DATE : (seen & ~12) == 0 ? ST_DATETIME : ST_STRING;
            env.vars.push_back(v);
            std::vector<st_value> column;
            for (long r = first; r <= last; ++r) {
                st_value x = grid[r][c];
                if (v.type == ST_STRING && !x.missing && kinds[r][c] == 1) append_number(x.text, x.num, '.');
                column.push_back(std::move(x));
            }
            columns_.push_back(std::move(column));
        }
        rows_ = last >= first ? last - first + 1 : 0;
        if (env.vars.empty()) {
            env.error = "The worksheet of " + path + " has no columns in the range.";
            return -1;
        }
        return 0;
    }
};

}  // namespace

std::unique_ptr<st_reader> make_excel_reader() { return std::make_unique<excel_reader>(); }

#endif
