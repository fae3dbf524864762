// The Paradox back-end over pxlib: tables (.db) of text, numbers, logicals
// (read as TRUE and FALSE), dates, times of day and timestamps (read as day
// numbers).  The writer keeps the rows until the close, since a text field's
// width is fixed in the header and comes from the values.  Field names are at
// most 25 characters: a longer one is refused, never cut into another's.
#ifdef KELB_HAVE_PXLIB

// paradox.h declares C functions without an extern "C" block of its own.
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "data/transfer/transfer.h"
#include "data/transfer/text_values.h"
#include "data/transfer/transfer_state.h"

namespace {

constexpr size_t kNameMax = 25;    // a Paradox field name
constexpr size_t kAlphaMax = 255;  // a Paradox text field
// Paradox counts days from 1 January of year 1 (day 1); that day is
// 693594 days before the spreadsheet days' day 0, 30 December 1899.
constexpr double kDayShift = 693594;
constexpr double kMsPerDay = 86400000.0;

// pxlib reports through a handler; the last text is kept for the caller.
void on_px_error(pxdoc_t *, int, const char *msg, void *data) {
    *static_cast<std::string *>(data) = msg ? msg : "";
}

// pxlib's defaults (a null allocator) are used; only the handler is ours.
pxdoc_t *new_doc(std::string *error) { return PX_new3(on_px_error, nullptr, nullptr, nullptr, error); }

class paradox_reader : public st_reader {
public:
    ~paradox_reader() override {
        if (doc_) {
            PX_close(doc_);
            PX_delete(doc_);
        }
    }
    int open(st_env &env, const std::string &path) override {
        doc_ = new_doc(&error_);
        if (!doc_ || PX_open_file(doc_, path.c_str()) < 0) {
            env.error = "Cannot open Paradox file " + path + (error_.empty() ? "" : ": " + error_);
            return -1;
        }
        rows_ = PX_get_num_records(doc_);
        const int n = PX_get_num_fields(doc_);
        pxfield_t *fields = PX_get_fields(doc_);
        if (n < 0 || rows_ < 0 || (n > 0 && !fields)) {
            env.error = "Cannot read the header of Paradox file " + path;
            return -1;
        }
        env.vars.clear();
        kinds_.clear();
        offsets_.clear();
        int record_size = 0;
        for (int i = 0; i < n; ++i) {
            st_var v;
            v.name = fields[i].px_fname ? fields[i].px_fname : "";
            const int t = static_cast<unsigned char>(fields[i].px_ftype);
            v.width = fields[i].px_flen;
            v.ndec = fields[i].px_fdc;
            switch (t) {
            case pxfShort:
            case pxfLong:
            case pxfAutoInc:
            case pxfNumber:
            case pxfCurrency:
            case pxfBCD: v.type = ST_NUMERIC; break;
            case pxfDate: v.type = ST_DATE; break;
            case pxfTimestamp:
            case pxfTime: v.type = ST_DATETIME; break;
            default: v.type = ST_STRING; break;
            }
            env.vars.push_back(v);
            kinds_.push_back(t);
            offsets_.push_back(record_size);
            // A BCD field's length is its decimals; its data take 17 bytes.
            record_size += t == pxfBCD ? 17 : fields[i].px_flen;
        }
        record_.assign(std::max(record_size, PX_get_recordsize(doc_)) + 1, 0);
        return 0;
    }
    // A null field is all zero bytes.  pxlib's readers miss that for some
    // kinds (a null long integer or date reads as -2^31), so the record is
    // taken raw, the test made here and each other field read by its kind.
    int next(st_env &env) override {
        if (at_ >= rows_) return 0;
        if (!PX_get_record(doc_, at_++, record_.data())) {
            env.error = "Cannot read record " + std::to_string(at_) + " of the Paradox file" +
                        (error_.empty() ? "" : ": " + error_);
            return -1;
        }
        for (size_t i = 0; i < kinds_.size(); ++i) {
            st_value &out = env.values[i];
            char *at = record_.data() + offsets_[i];
            const int len = env.vars[i].width;
            const int size = kinds_[i] == pxfBCD ? 17 : len;
            out.missing = true;
            if (std::all_of(at, at + size, [](char b) { return b == 0; })) continue;
            int rc = -1;
            char *text = nullptr;
            switch (kinds_[i]) {
            case pxfShort: {
                short v = 0;
                rc = PX_get_data_short(doc_, at, len, &v);
                out.num = v;
                break;
            }
            case pxfLong:
            case pxfAutoInc:
            case pxfDate:
            case pxfTime: {
                long v = 0;
                rc = PX_get_data_long(doc_, at, len, &v);
                out.num = static_cast<double>(v);
                if (kinds_[i] == pxfDate) out.num -= kDayShift;
                // A time of day alone: the fraction of day 0.
                if (kinds_[i] == pxfTime) out.num /= kMsPerDay;
                break;
            }
            case pxfNumber:
            case pxfCurrency:
            case pxfTimestamp:
                rc = PX_get_data_double(doc_, at, len, &out.num);
                if (kinds_[i] == pxfTimestamp) out.num = out.num / kMsPerDay - kDayShift;
                break;
            case pxfLogical: {
                char v = 0;
                rc = PX_get_data_byte(doc_, at, len, &v);
                out.text = v ? "TRUE" : "FALSE";
                break;
            }
            case pxfBCD:
                rc = PX_get_data_bcd(doc_, reinterpret_cast<unsigned char *>(at), len, &text);
                if (rc > 0 && !(text && read_number(text, '.', 0, &out.num))) rc = 0;
                break;
            case pxfAlpha:
                rc = PX_get_data_alpha(doc_, at, len, &text);
                if (rc > 0) out.text.assign(text ? text : "");
                if (out.text.empty()) rc = 0;
                break;
            default: break;  // memos and binary fields live in a blob file this reader does not open
            }
            if (text) doc_->free(doc_, text);
            out.missing = rc <= 0;
        }
        return 1;
    }
    long ncases() const override { return rows_; }

private:
    pxdoc_t *doc_ = nullptr;
    std::string error_;
    std::vector<int> kinds_;
    std::vector<int> offsets_;  // of each field in the record
    std::vector<char> record_;
    int rows_ = 0;
    int at_ = 0;
};

class paradox_writer : public st_buffered_writer {
    int write_all(st_env &env) override {
        std::vector<size_t> cols;
        for (size_t i = 0; i < env.vars.size(); ++i)
            if (env.vars[i].selected) cols.push_back(i);
        for (size_t i : cols)
            if (env.vars[i].name.empty() || env.vars[i].name.size() > kNameMax) {
                env.error = "The name '" + env.vars[i].name + "' cannot be a Paradox field name (1 to 25 characters)";
                return -1;
            }
        std::string error;
        pxdoc_t *doc = new_doc(&error);
        if (!doc) {
            env.error = "Cannot create Paradox file " + path_;
            return -1;
        }
        // pxlib takes the field array and its names and frees them with the document.
        const int n = static_cast<int>(cols.size());
        auto *fields = static_cast<pxfield_t *>(doc->malloc(doc, (n ? n : 1) * sizeof(pxfield_t), "fields"));
        for (int k = 0; k < n; ++k) {
            const st_var &v = env.vars[cols[k]];
            pxfield_t &f = fields[k];
            f.px_fname = PX_strdup(doc, v.name.c_str());
            f.px_fdc = 0;
            switch (v.type) {
            case ST_NUMERIC:
                f.px_ftype = pxfNumber;
                f.px_flen = 8;
                break;
            case ST_DATE:
                f.px_ftype = pxfDate;
                f.px_flen = 4;
                break;
            case ST_DATETIME:
                f.px_ftype = pxfTimestamp;
                f.px_flen = 8;
                break;
            default: {
                size_t width = 1;
                for (const auto &row : rows_)
                    if (!row[cols[k]].missing) width = std::max(width, row[cols[k]].text.size());
                if (width > kAlphaMax) {
                    env.error = "The text column '" + v.name + "' has values longer than the 255 characters of a Paradox field";
                    doc->free(doc, f.px_fname);
                    for (int j = 0; j < k; ++j) doc->free(doc, fields[j].px_fname);
                    doc->free(doc, fields);
                    PX_delete(doc);
                    return -1;
                }
                f.px_ftype = pxfAlpha;
                f.px_flen = static_cast<int>(width);
            }
            }
        }
        if (PX_create_file(doc, fields, n, write_path().c_str(), pxfFileTypNonIndexDB) < 0) {
            env.error = "Cannot create Paradox file " + path_ + (error.empty() ? "" : ": " + error);
            PX_delete(doc);
            return -1;
        }
        std::vector<pxval_t> vals(n);
        std::vector<pxval_t *> rec(n);
        for (int k = 0; k < n; ++k) rec[k] = &vals[k];
        bool ok = true;
        for (size_t r = 0; ok && r < rows_.size(); ++r) {
            for (int k = 0; k < n; ++k) {
                const st_value &x = rows_[r][cols[k]];
                pxval_t &p = vals[k];
                std::memset(&p, 0, sizeof p);
                p.type = fields[k].px_ftype;
                p.isnull = x.missing || (fields[k].px_ftype != pxfAlpha && std::isnan(x.num));
                if (p.isnull) continue;
                switch (fields[k].px_ftype) {
                case pxfNumber: p.value.dval = x.num; break;
                case pxfDate: p.value.lval = static_cast<long>(std::floor(x.num + kDayShift)); break;
                case pxfTimestamp: p.value.dval = std::round((x.num + kDayShift) * kMsPerDay); break;
                default:
                    p.value.str.val = const_cast<char *>(x.text.c_str());
                    p.value.str.len = static_cast<int>(x.text.size());
                }
            }
            ok = PX_insert_record(doc, rec.data()) >= 0;
        }
        PX_close(doc);
        PX_delete(doc);
        if (!ok) {
            env.error = "Error writing Paradox file " + path_ + (error.empty() ? "" : ": " + error);
            return -1;
        }
        return 0;
    }
};

}  // namespace

std::unique_ptr<st_reader> make_paradox_reader() { return std::make_unique<paradox_reader>(); }
std::unique_ptr<st_writer> make_paradox_writer() { return std::make_unique<paradox_writer>(); }

KELB_DATA_BACKEND(paradox) = {
    .reader = [](int) { return make_paradox_reader(); },
    .writer = [](int) { return make_paradox_writer(); },
};

#endif
