// The Matlab back-end over matio: a data frame is a set of variables of one
// length, numbers as double column vectors (NA as NaN) and texts as cell
// arrays of strings; reading takes every vector, cell array of strings and
// character matrix (one text a row) of the file, which must agree in length.
#ifdef KELB_HAVE_MATIO

#include <matio.h>

#include <cmath>
#include <cstdint>

#include "data/transfer/stattran.h"
#include "data/transfer/stattran_state.h"
#include "data/transfer/text_values.h"

namespace {

struct matvar_closer {
    void operator()(matvar_t *v) const { Mat_VarFree(v); }
};
using matvar_ptr = std::unique_ptr<matvar_t, matvar_closer>;

size_t elements(const matvar_t *v) {
    size_t n = 1;
    for (int k = 0; k < v->rank; ++k) n *= v->dims[k];
    return n;
}

// Element i of a real numeric variable as a double.
bool number_at(const matvar_t *v, size_t i, double *out) {
    const void *d = v->data;
    switch (v->data_type) {
    case MAT_T_DOUBLE: *out = static_cast<const double *>(d)[i]; return true;
    case MAT_T_SINGLE: *out = static_cast<const float *>(d)[i]; return true;
    case MAT_T_INT8: *out = static_cast<const int8_t *>(d)[i]; return true;
    case MAT_T_UINT8: *out = static_cast<const uint8_t *>(d)[i]; return true;
    case MAT_T_INT16: *out = static_cast<const int16_t *>(d)[i]; return true;
    case MAT_T_UINT16: *out = static_cast<const uint16_t *>(d)[i]; return true;
    case MAT_T_INT32: *out = static_cast<const int32_t *>(d)[i]; return true;
    case MAT_T_UINT32: *out = static_cast<const uint32_t *>(d)[i]; return true;
    case MAT_T_INT64: *out = static_cast<double>(static_cast<const int64_t *>(d)[i]); return true;
    case MAT_T_UINT64: *out = static_cast<double>(static_cast<const uint64_t *>(d)[i]); return true;
    default: return false;
    }
}

// Row r of a character matrix (stored by columns), trailing blanks removed.
std::string char_row(const matvar_t *v, size_t r) {
    const size_t rows = v->dims[0], cols = v->rank > 1 ? v->dims[1] : 1;
    std::string s;
    for (size_t c = 0; c < cols; ++c) {
        const size_t k = c * rows + r;
        unsigned code = v->data_type == MAT_T_UINT16 || v->data_type == MAT_T_UTF16
                            ? static_cast<const uint16_t *>(v->data)[k]
                            : static_cast<const uint8_t *>(v->data)[k];
        if (code < 0x80) s += static_cast<char>(code);
        else if (code < 0x800) { s += static_cast<char>(0xC0 | (code >> 6)); s += static_cast<char>(0x80 | (code & 0x3F)); }
        else { s += static_cast<char>(0xE0 | (code >> 12)); s += static_cast<char>(0x80 | ((code >> 6) & 0x3F)); s += static_cast<char>(0x80 | (code & 0x3F)); }
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class matlab_reader : public st_column_reader {
public:
    int open(st_env &env, const std::string &path) override {
        mat_t *mat = Mat_Open(path.c_str(), MAT_ACC_RDONLY);
        if (!mat) {
            env.error = "Cannot open file: " + path;
            return -1;
        }
        env.vars.clear();
        long length = -1;
        std::string why;
        while (matvar_t *raw = Mat_VarReadNext(mat)) {
            matvar_ptr v(raw);
            std::vector<st_value> column;
            st_var var;
            var.name = v->name ? v->name : "V" + std::to_string(env.vars.size() + 1);
            if (v->isComplex || v->rank != 2) continue;
            const size_t n = elements(v.get());
            if (v->class_type == MAT_C_CHAR) {
                var.type = ST_STRING;
                for (size_t r = 0; r < v->dims[0]; ++r) {
                    st_value x;
                    x.text = char_row(v.get(), r);
                    x.missing = false;
                    column.push_back(std::move(x));
                }
            } else if (v->class_type == MAT_C_CELL) {
                var.type = ST_STRING;
                bool texts = true;
                for (size_t i = 0; i < n && texts; ++i) {
                    matvar_t *c = Mat_VarGetCell(v.get(), static_cast<int>(i));
                    st_value x;
                    if (!c || c->class_type != MAT_C_CHAR) { texts = false; break; }
                    x.text = c->dims[0] ? char_row(c, 0) : "";
                    x.missing = false;
                    column.push_back(std::move(x));
                }
                if (!texts) continue;
            } else if (v->data && (v->dims[0] == 1 || v->dims[1] == 1)) {
                var.type = ST_NUMERIC;
                for (size_t i = 0; i < n; ++i) {
                    st_value x;
                    if (!number_at(v.get(), i, &x.num)) break;
                    x.missing = std::isnan(x.num);
                    column.push_back(std::move(x));
                }
                if (column.size() != n) continue;
            } else {
                continue;  // matrices, structures and other classes are not columns
            }
            if (length >= 0 && static_cast<long>(column.size()) != length) {
                why = "The variables of " + path + " differ in length (" + var.name + " has " +
                      std::to_string(column.size()) + " values, the first " + std::to_string(length) + ").";
                break;
            }
            length = static_cast<long>(column.size());
            env.vars.push_back(var);
            columns_.push_back(std::move(column));
        }
        Mat_Close(mat);
        if (!why.empty()) {
            env.error = why;
            return -1;
        }
        if (env.vars.empty()) {
            env.error = "The file " + path + " holds no vector or text variables.";
            return -1;
        }
        rows_ = length;
        return 0;
    }
};

class matlab_writer : public st_buffered_writer {
    int write_all(st_env &env) override {
        mat_t *mat = Mat_CreateVer(path_.c_str(), nullptr, MAT_FT_MAT5);
        if (!mat) {
            env.error = "Cannot create file: " + path_;
            return -1;
        }
        const size_t n = rows_.size();
        int rc = 0;
        for (size_t i = 0; rc == 0 && i < env.vars.size(); ++i) {
            const st_var &v = env.vars[i];
            if (!v.selected) continue;
            size_t dims[2] = {n, 1};
            matvar_ptr var;
            if (v.type == ST_STRING) {
                var.reset(Mat_VarCreate(v.name.c_str(), MAT_C_CELL, MAT_T_CELL, 2, dims, nullptr, 0));
                for (size_t r = 0; var && r < n; ++r) {
                    const std::string text = rows_[r][i].missing ? "" : rows_[r][i].text;
                    size_t cd[2] = {1, text.size()};
                    matvar_t *cell = Mat_VarCreate(nullptr, MAT_C_CHAR, MAT_T_UINT8, 2, cd,
                                                   const_cast<char *>(text.data()), 0);
                    if (!cell) { var.reset(); break; }
                    Mat_VarSetCell(var.get(), static_cast<int>(r), cell);
                }
            } else {
                std::vector<double> data(n);
                for (size_t r = 0; r < n; ++r) data[r] = rows_[r][i].missing ? std::nan("") : rows_[r][i].num;
                var.reset(Mat_VarCreate(v.name.c_str(), MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims, data.data(), 0));
            }
            if (!var || Mat_VarWrite(mat, var.get(), MAT_COMPRESSION_NONE) != 0) {
                env.error = "Cannot write the variable " + v.name + " to " + path_;
                rc = -1;
            }
        }
        if (Mat_Close(mat) != 0 && rc == 0) {
            env.error = "Error writing file " + path_;
            rc = -1;
        }
        return rc;
    }
};

}  // namespace

std::unique_ptr<st_reader> make_matlab_reader() { return std::make_unique<matlab_reader>(); }
std::unique_ptr<st_writer> make_matlab_writer() { return std::make_unique<matlab_writer>(); }

#endif
