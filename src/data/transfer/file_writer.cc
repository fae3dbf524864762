// The stdio file under the text writers: a temporary beside the file asked
// for, made at open, written whole lines at a time, flushed and renamed over
// that file at a good close (a failed or abandoned write leaves the old file
// as it was), its errors reported; and the rows a
// buffered writer keeps for its library; and the rows a column reader
// hands out.
#include "data/transfer/backends.h"
#include "data/transfer/transfer_state.h"
#include "platform/durable_files.h"
#include "platform/posix.h"

int st_file_writer::open_file(st_env &env, const std::string &path) {
    int fd = replace_.begin(path);
    int copy = fd >= 0 ? QvDupFile(fd) : -1;
    file_ = copy >= 0 ? QvFdopen(copy, "wb") : nullptr;
    if (file_) return 0;
    if (copy >= 0) QvCloseFile(copy);
    replace_.abandon();
    env.error = "Cannot create file: " + path;
    return -1;
}

int st_file_writer::put(st_env &env, const std::string &s) {
    if (std::fwrite(s.data(), 1, s.size(), file_) == s.size()) return 0;
    failed_ = true;
    env.error = "Error writing file.";
    return -1;
}

int st_file_writer::close(st_env &env) {
    if (!file_) return 0;
    int rc = failed_ ? -1 : finish(env);
    if (std::fclose(file_) != 0 && rc == 0) {
        env.error = "Error writing file.";
        rc = -1;
    }
    file_ = nullptr;
    if (rc == 0 && !replace_.commit()) {
        env.error = "Error writing file.";
        rc = -1;
    }
    if (rc != 0) replace_.abandon();
    return rc;
}

st_file_writer::~st_file_writer() {
    if (file_) std::fclose(file_);
}

int st_buffered_writer::open(st_env &env, const std::string &path) {
    if (replace_.begin(path) < 0) {
        env.error = "Cannot create file: " + path;
        return -1;
    }
    // The library opens the temporary by its name; commit opens it again.
    QvCloseFile(replace_.fd());
    replace_.release_fd();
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
    int rc = write_all(env);
    if (rc == 0 && !replace_.commit()) {
        env.error = "Error writing file " + path_;
        rc = -1;
    }
    if (rc != 0) replace_.abandon();
    return rc;
}

int st_column_reader::next(st_env &env) {
    if (at_ >= rows_) return 0;
    for (size_t i = 0; i < columns_.size(); ++i) env.values[i] = std::move(columns_[i][at_]);
    ++at_;
    return 1;
}
