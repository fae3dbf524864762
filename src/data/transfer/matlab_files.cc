// The Matlab back-end over matio: a data frame is a set of variables of one
// length, numbers as double column vectors (NA as NaN) and texts as cell
// arrays of strings; reading takes every vector, cell array of strings and
// character matrix (one text a row) of the file, which must agree in length.
#ifdef KELB_HAVE_MATIO

#include <matio.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "data/transfer/transfer.h"
#include "data/transfer/text_values.h"
#include "data/transfer/transfer_state.h"
#include "platform/platform.h"

namespace {

// ---- the layout of a version 5 file, checked before matio reads it ----
//
// matio trusts the sizes a file gives (dimensions, byte counts), so a
// damaged one makes it allocate or read without bound.  The file is walked
// here first: every element must lie within its parent, every array's
// dimensions agree with its data's bytes, a sparse array's indices lie
// within its dimensions and data.  A compressed element is inflated (within
// a budget the compressed bytes set) and what it holds walked in turn.

constexpr size_t kMatHeader = 128;
constexpr int kMatNestingMost = 32;  // cells and structures within each other
// Deflate turns a byte into at most 1032: an element that says it inflates
// to more than that is damaged.
constexpr uint64_t kInflateRatioMost = 1032;
enum : uint32_t { miINT8 = 1, miUINT8, miINT16, miUINT16, miINT32, miUINT32, miSINGLE, miDOUBLE = 9,
                  miINT64 = 12, miUINT64, miMATRIX, miCOMPRESSED, miUTF8, miUTF16, miUTF32 };
enum : uint32_t { mxCELL = 1, mxSTRUCT, mxOBJECT, mxCHAR, mxSPARSE, mxDOUBLE, mxUINT64 = 15 };

size_t mat_type_size(uint32_t type) {
    switch (type) {
    case miINT8: case miUINT8: case miUTF8: return 1;
    case miINT16: case miUINT16: case miUTF16: return 2;
    case miINT32: case miUINT32: case miSINGLE: case miUTF32: return 4;
    case miDOUBLE: case miINT64: case miUINT64: return 8;
    default: return 0;
    }
}

struct mat_walk {
    const unsigned char *bytes;
    bool swap;
    uint64_t file_size;  // of the file, or of the inflated element walked
    std::string what;    // the damaged part, once found

    uint32_t u32(size_t at) const {
        uint32_t v;
        std::memcpy(&v, bytes + at, 4);
        return swap ? __builtin_bswap32(v) : v;
    }
    bool damaged(const char *part) {
        if (what.empty()) what = part;
        return false;
    }
    // The element at `at` within [at, end): its type, payload and the
    // offset after it (padded to 8 bytes, or the end).
    bool element(size_t at, size_t end, uint32_t *type, size_t *data, size_t *size, size_t *next) {
        if (end - at < 8) return damaged("data element");
        uint32_t t = u32(at);
        if (t >> 16) {  // the small form: type and size in one word, 4 bytes of data
            *type = t & 0xFFFF;
            *size = t >> 16;
            *data = at + 4;
            if (*size > 4) return damaged("data element");
            *next = at + 8;
            return true;
        }
        *type = t;
        *size = u32(at + 4);
        *data = at + 8;
        if (*size > end - *data) return damaged("data element size");
        // Compressed elements are not padded; all others to 8 bytes.
        size_t padded = *type == miCOMPRESSED ? *size : (*size + 7) & ~size_t(7);
        *next = padded > end - *data ? end : *data + padded;
        return true;
    }
    // An integer array's element count and its k-th value.
    bool index_array(size_t at, size_t end, size_t *data, size_t *count, size_t *next) {
        uint32_t type;
        size_t size;
        if (!element(at, end, &type, data, &size, next)) return false;
        if ((type != miINT32 && type != miUINT32) || size % 4) return damaged("sparse array indices");
        *count = size / 4;
        return true;
    }
    // A sparse array after its name: the row indices (ir), the column
    // starts (jc: one a column and the end, rising from 0), then the
    // values, each as many as the columns' ends say.
    bool sparse(size_t next, size_t end, uint64_t rows, uint64_t cols, uint32_t nzmax, bool complex, bool two_dims) {
        if (!two_dims) return damaged("sparse array dimensions");
        size_t ir, nir, jc, njc;
        if (!index_array(next, end, &ir, &nir, &next) || !index_array(next, end, &jc, &njc, &next)) return false;
        if (njc != cols + 1 || nir > std::max<uint64_t>(nzmax, 1)) return damaged("sparse array indices");
        uint32_t last = 0;
        for (size_t k = 0; k < njc; ++k) {
            const uint32_t start = u32(jc + 4 * k);
            if ((k == 0 && start != 0) || start < last || start > nir) return damaged("sparse array indices");
            last = start;
        }
        for (size_t k = 0; k < last; ++k)
            if (u32(ir + 4 * k) >= rows) return damaged("sparse array indices");
        for (int part = 0; part < (complex ? 2 : 1) && next < end; ++part) {
            uint32_t type;
            size_t data, size;
            if (!element(next, end, &type, &data, &size, &next)) return false;
            const size_t unit = mat_type_size(type);
            if (!unit || size / unit < last) return damaged("sparse array data");
        }
        return true;
    }
    bool matrix(size_t at, size_t end, int depth) {
        if (depth > kMatNestingMost) return damaged("nesting of arrays");
        // An empty array, as written for empty cells; a variable of the file
        // itself has flags and a name, and matio reads them even when the
        // element says it has no bytes.
        if (at == end) return depth > 0 || damaged("array flags");
        uint32_t type;
        size_t data, size, next;
        if (!element(at, end, &type, &data, &size, &next)) return false;
        if (type != miUINT32 || size != 8) return damaged("array flags");
        const uint32_t flags = u32(data), klass = flags & 0xFF, nzmax = u32(data + 4);
        const bool complex = flags & 0x0800;
        if (!element(next, end, &type, &data, &size, &next)) return false;
        if (type != miINT32 || size < 8 || size % 4) return damaged("dimensions tag");
        uint64_t count = 1, rows = 0, cols = 0;
        const bool two_dims = size == 8;
        if (two_dims) {
            rows = u32(data);
            cols = u32(data + 4);
        }
        for (size_t k = 0; k < size; k += 4) {
            const int32_t d = static_cast<int32_t>(u32(data + k));
            if (d < 0) return damaged("dimensions");
            count *= static_cast<uint64_t>(d);
            if (count > end - at) count = end - at + 1;  // more than the bytes can hold: refused below
        }
        if (!element(next, end, &type, &data, &size, &next)) return false;
        if (type != miINT8) return damaged("array name");
        if (klass == mxCELL) {
            if (count > (end - next) / 8 + 1) return damaged("dimensions");
            for (uint64_t c = 0; c < count; ++c) {
                if (!element(next, end, &type, &data, &size, &next)) return false;
                if (type != miMATRIX || !matrix(data, data + size, depth + 1)) return damaged("cell");
            }
            return true;
        }
        // Each row of a character matrix becomes a text, even with no
        // columns: rows beyond the file's bytes are damage, not data.
        if (klass == mxCHAR && rows > file_size) return damaged("dimensions");
        if (klass == mxCHAR || (klass >= mxDOUBLE && klass <= mxUINT64)) {
            for (int part = 0; part < (complex ? 2 : 1); ++part) {
                if (!element(next, end, &type, &data, &size, &next)) return false;
                const size_t unit = mat_type_size(type);
                if (!unit || (type != miUTF8 && size != count * unit) || (type == miUTF8 && size < count))
                    return damaged("array data");
            }
            return true;
        }
        if (klass == mxSPARSE) return sparse(next, end, rows, cols, nzmax, complex, two_dims);
        // Each element of a structure (one array a field) or of another
        // class (one array each) is an array of at least a tag: no more
        // of them than the bytes left can hold.
        uint64_t fields = 1;
        if (klass == mxSTRUCT || klass == mxOBJECT) {
            size_t after = next;
            if (klass == mxOBJECT && !element(after, end, &type, &data, &size, &after)) return false;
            if (!element(after, end, &type, &data, &size, &after)) return false;
            // The length of every field name: one 32-bit number, and names
            // of at least one field after it.
            const uint32_t name_length = size == 4 ? u32(data) : 0;
            if (type != miINT32 || name_length == 0) return damaged("structure field names");
            if (!element(after, end, &type, &data, &size, &after)) return false;
            fields = size / name_length;
            if (type != miINT8 || fields == 0 || size % name_length) return damaged("structure field names");
        }
        if (fields && count > ((end - next) / 8 + 1) / fields) return damaged("dimensions");
        // Their parts within the array, arrays among them checked in turn.
        while (next < end) {
            if (!element(next, end, &type, &data, &size, &next)) return false;
            if (type == miMATRIX && !matrix(data, data + size, depth + 1)) return false;
        }
        return true;
    }
};

// The element a compressed element holds, inflated whole: its tag first,
// to learn the size it gives and refuse one the compressed bytes cannot
// make, then all of it.  Empty when it inflates to that size, else the damage.
std::string inflate_element(const unsigned char *data, size_t size, bool swap, std::string *out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return "compressed element";
    struct ender {
        z_stream *z;
        ~ender() { inflateEnd(z); }
    } end_it{&z};
    unsigned char tag[8];
    z.next_in = const_cast<unsigned char *>(data);
    z.avail_in = static_cast<uInt>(std::min<size_t>(size, UINT32_MAX));
    z.next_out = tag;
    z.avail_out = sizeof tag;
    int rc = inflate(&z, Z_SYNC_FLUSH);
    if ((rc != Z_OK && rc != Z_STREAM_END) || z.avail_out != 0) return "compressed element";
    uint32_t first, second;
    std::memcpy(&first, tag, 4);
    std::memcpy(&second, tag + 4, 4);
    if (swap) {
        first = __builtin_bswap32(first);
        second = __builtin_bswap32(second);
    }
    const uint64_t whole = (first >> 16 ? 4 : static_cast<uint64_t>(second)) + 8;
    if (whole > static_cast<uint64_t>(size) * kInflateRatioMost + 64) return "compressed element size";
    out->assign(reinterpret_cast<const char *>(tag), sizeof tag);
    out->resize(whole);
    z.next_out = reinterpret_cast<unsigned char *>(out->data()) + sizeof tag;
    z.avail_out = static_cast<uInt>(whole - sizeof tag);
    while (z.avail_out > 0) {
        rc = inflate(&z, Z_SYNC_FLUSH);
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK) return "compressed element";
    }
    if (z.avail_out != 0) return "compressed element size";
    return "";
}

// Empty when the file's layout holds, else the damaged part; elements,
// when given, counts the file's variables.
std::string mat5_damage(const std::string &path, size_t *elements = nullptr) {
    std::ifstream in(path, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < kMatHeader) return "header";
    const auto *b = reinterpret_cast<const unsigned char *>(file.data());
    mat_walk w{b, b[126] == 'M' && b[127] == 'I', file.size(), {}};
    if (!w.swap && !(b[126] == 'I' && b[127] == 'M')) return "header";
    const unsigned version = w.swap ? (b[124] << 8 | b[125]) : (b[125] << 8 | b[124]);
    if (version == 0x0200 && file.size() >= 520 && file.compare(512, 4, "\x89HDF") == 0)
        return "";  // a version 7.3 file: HDF5, which matio reads itself
    if (version != 0x0100) return "header";
    size_t at = kMatHeader, end = file.size();
    while (at < end) {
        uint32_t type;
        size_t data, size, next;
        if (!w.element(at, end, &type, &data, &size, &next)) break;
        if (type == miMATRIX && !w.matrix(data, data + size, 0)) break;
        if (type == miCOMPRESSED) {
            std::string inflated;
            const std::string damage = inflate_element(b + data, size, w.swap, &inflated);
            if (!damage.empty()) return damage;
            mat_walk inner{reinterpret_cast<const unsigned char *>(inflated.data()), w.swap, inflated.size(), {}};
            uint32_t t;
            size_t d, n, after;
            if (!inner.element(0, inflated.size(), &t, &d, &n, &after) ||
                (t == miMATRIX && !inner.matrix(d, d + n, 0)))
                return inner.what.empty() ? "compressed element" : inner.what;
            if (t != miMATRIX) return "compressed element";
        } else if (type != miMATRIX) {
            w.damaged("data element");
            break;
        }
        if (elements) ++*elements;
        at = next;
    }
    return w.what;
}

// Why a file the library wrote came out short: matio does not look at its
// writes.  The bytes it lost are written again at the file's end, and the
// error of that write is the cause (0 when it goes through).
int cause_of_short_file(const std::string &path) {
    int fd = QvOpenAs(path.c_str(), qv_open::update);
    if (fd < 0) return errno;
    long end = QvSeekFile(fd, 0, SEEK_END);
    static const char zeros[65536] = {};
    int error = 0;
    for (size_t done = 0; end >= 0 && done < sizeof zeros;) {
        long r = QvWriteSomeAt(fd, zeros + done, sizeof zeros - done, end + static_cast<long>(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            error = r < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(r);
    }
    QvCloseFile(fd);
    return error;
}

// Whether the variable matio read holds the bytes its dimensions ask for.
bool holds_its_data(const matvar_t *v, size_t n) {
    if (v->class_type == MAT_C_CELL) return n == 0 || v->data;
    const size_t unit = Mat_SizeOf(v->data_type);
    return n == 0 || (v->data && unit && v->nbytes / unit >= n);
}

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
        const std::string damage = mat5_damage(path);
        if (!damage.empty()) {
            env.error = "Cannot read file " + path + ": damaged " + damage;
            return -1;
        }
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
            // Matrices of these classes may be columns; structures, sparse
            // arrays and the rest are passed over.
            const bool numeric = v->class_type >= MAT_C_DOUBLE && v->class_type <= MAT_C_UINT64;
            if (!numeric && v->class_type != MAT_C_CHAR && v->class_type != MAT_C_CELL) continue;
            const size_t n = elements(v.get());
            if (!holds_its_data(v.get(), n)) {
                why = "Cannot read file " + path + ": damaged array " + var.name;
                break;
            }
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
                    if (!c || c->class_type != MAT_C_CHAR || c->rank < 1 ||
                        !holds_its_data(c, c->dims[0] ? elements(c) : 0)) { texts = false; break; }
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
        mat_t *mat = Mat_CreateVer(write_path().c_str(), nullptr, MAT_FT_MAT5);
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
        // A write that failed (a full disk, a file-size limit) shows only
        // in the file: every variable must be there whole.
        size_t written = 0, asked = static_cast<size_t>(
            std::count_if(env.vars.begin(), env.vars.end(), [](const st_var &v) { return v.selected; }));
        if (rc == 0 && (!mat5_damage(write_path(), &written).empty() || written != asked)) {
            const int cause = cause_of_short_file(write_path());
            env.error = "Error writing file " + path_;
            rc = -1;
            errno = cause;
        }
        return rc;
    }
};

}  // namespace

std::unique_ptr<st_reader> make_matlab_reader() { return std::make_unique<matlab_reader>(); }
std::unique_ptr<st_writer> make_matlab_writer() { return std::make_unique<matlab_writer>(); }

KELB_DATA_BACKEND(matlab) = {
    .reader = [](int) { return make_matlab_reader(); },
    .writer = [](int) { return make_matlab_writer(); },
};

#endif
