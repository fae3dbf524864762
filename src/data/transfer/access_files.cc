// The Access back-end over mdbtools, read only (mdbtools has no writer):
// one table of a .mdb/.accdb file, the one the table setting names or else
// the first user table.  mdbtools hands every value as text through bound
// buffers; numbers are read back from it, dates are asked in ISO form and
// become day numbers, logicals read as TRUE and FALSE.
#ifdef KELB_HAVE_MDBTOOLS

// glib first: mdbtools.h includes it inside its extern "C" block, where
// glib's C++ templates cannot be declared.
#include <glib.h>
#include <mdbtools.h>

#include <cstdio>
#include <cstring>

#include "data/transfer/transfer.h"
#include "data/transfer/text_values.h"
#include "data/transfer/transfer_state.h"

namespace {

class access_reader : public st_reader {
public:
    ~access_reader() override {
        if (table_) mdb_free_tabledef(table_);
        if (mdb_) mdb_close(mdb_);
    }
    int open(st_env &env, const std::string &path) override {
        // mdbtools prints its own complaint about a missing file; ours is enough.
        if (std::FILE *f = std::fopen(path.c_str(), "rb")) std::fclose(f);
        else return fail(env, "Cannot open Access file " + path + ": no such file or no permission");
        mdb_ = mdb_open(path.c_str(), MDB_NOFLAGS);
        if (!mdb_) return fail(env, "Cannot open Access file " + path);
        mdb_set_date_fmt(mdb_, "%Y-%m-%d %H:%M:%S");
        mdb_set_boolean_fmt_numbers(mdb_);
        if (!mdb_read_catalog(mdb_, MDB_TABLE)) return fail(env, "Cannot read the catalog of Access file " + path);
        const std::string &wanted = env.db[ST_DB_TABLE];
        MdbCatalogEntry *entry = nullptr;
        for (unsigned k = 0; k < mdb_->num_catalog && !entry; ++k) {
            auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb_->catalog, k));
            if (e->object_type != MDB_TABLE || !mdb_is_user_table(e)) continue;
            if (wanted.empty() || strcmpi(wanted.c_str(), e->object_name) == 0) entry = e;
        }
        if (!entry)
            return fail(env, wanted.empty() ? "The Access file " + path + " has no tables"
                                            : "The Access file " + path + " has no table '" + wanted + "'");
        table_ = mdb_read_table(entry);
        if (!table_ || !mdb_read_columns(table_) || mdb_rewind_table(table_) != 0)
            return fail(env, "Cannot read table '" + std::string(entry->object_name) + "' of Access file " + path);
        const unsigned n = table_->num_cols;
        bufs_.assign(n, std::vector<char>(mdb_->bind_size + 1, 0));
        lens_.assign(n, 0);
        kinds_.clear();
        env.vars.clear();
        for (unsigned i = 0; i < n; ++i) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table_->columns, i));
            st_var v;
            v.name = col->name;
            v.width = col->col_size;
            switch (col->col_type) {
            case MDB_BYTE:
            case MDB_INT:
            case MDB_LONGINT:
            case MDB_MONEY:
            case MDB_FLOAT:
            case MDB_DOUBLE:
            case MDB_NUMERIC: v.type = ST_NUMERIC; break;
            case MDB_DATETIME: v.type = ST_DATETIME; break;
            default: v.type = ST_STRING; break;
            }
            env.vars.push_back(v);
            kinds_.push_back(col->col_type);
            mdb_bind_column(table_, static_cast<int>(i) + 1, bufs_[i].data(), &lens_[i]);
        }
        rows_ = table_->num_rows;
        return 0;
    }
    int next(st_env &env) override {
        if (!mdb_fetch_row(table_)) return 0;
        for (size_t i = 0; i < kinds_.size(); ++i) {
            st_value &out = env.values[i];
            const std::string_view text(bufs_[i].data(), static_cast<size_t>(std::max(lens_[i], 0)));
            out.missing = text.empty();
            if (out.missing) continue;
            bool has_time = false;
            switch (env.vars[i].type) {
            case ST_NUMERIC: out.missing = !read_number(text, '.', 0, &out.num); break;
            case ST_DATETIME: out.missing = !read_date(text, 1930, &out.num, &has_time); break;
            default:
                if (kinds_[i] == MDB_BOOL) out.text = text == "0" ? "FALSE" : "TRUE";
                else out.text.assign(text);
            }
        }
        return 1;
    }
    long ncases() const override { return static_cast<long>(rows_); }

private:
    static int fail(st_env &env, std::string why) {
        env.error = std::move(why);
        return -1;
    }
    MdbHandle *mdb_ = nullptr;
    MdbTableDef *table_ = nullptr;
    std::vector<std::vector<char>> bufs_;  // one bound buffer per column
    std::vector<int> lens_;
    std::vector<int> kinds_;
    unsigned rows_ = 0;
};

}  // namespace

std::unique_ptr<st_reader> make_access_reader() { return std::make_unique<access_reader>(); }

KELB_DATA_BACKEND(access) = {.reader = [](int) { return make_access_reader(); }};

#endif
