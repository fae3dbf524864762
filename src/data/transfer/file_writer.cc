// The stdio file under the text writers: created at open, written whole
// lines at a time, closed once with its errors reported; and the rows a
// buffered writer keeps for its library; and the rows a column reader
// hands out.
#include "data/transfer/backends.h"
#include "data/transfer/stattran_state.h"

int st_file_writer::open_file(st_env &env, const std::string &path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_) return 0;
    env.error = "Cannot create file: " + path;
    return -1;
}

int st_file_writer::put(st_env &env, const std::string &s) {
    if (std::fwrite(s.data(), 1, s.size(), file_) == s.size()) return 0;
    env.error = "Error writing file.";
    return -1;
}

int st_file_writer::close(st_env &env) {
    if (!file_) return 0;
    int rc = finish(env);
    if (std::fclose(file_) != 0) {
        env.error = "Error writing file.";
        rc = -1;
    }
    file_ = nullptr;
    return rc;
}

st_file_writer::~st_file_writer() {
    if (file_) std::fclose(file_);
}

int st_buffered_writer::open(st_env &env, const std::string &path) {
    std::FILE *probe = std::fopen(path.c_str(), "wb");
    if (!probe) {
        env.error = "Cannot create file: " + path;
        return -1;
    }
    std::fclose(probe);
    path_ = path;
    return 0;
}

int st_buffered_writer::write(st_env &env) {
    rows_.push_back(env.values);
    return 0;
}

int st_buffered_writer::close(st_env &env) {
    if (closed_) return 0;
    closed_ = true;
    return write_all(env);
}

int st_column_reader::next(st_env &env) {
    if (at_ >= rows_) return 0;
    for (size_t i = 0; i < columns_.size(); ++i) env.values[i] = std::move(columns_[i][at_]);
    ++at_;
    return 1;
}
