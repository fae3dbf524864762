// The stdio file under the text writers: a temporary beside the file asked
// for, made at open, written whole lines at a time, flushed and renamed over
// that file at a good close (a failed or abandoned write leaves the old file
// as it was), its errors reported; and the rows a
// buffered writer keeps for its library; and the rows a column reader
// hands out.
#include "data/transfer/backends.h"
#include "data/transfer/transfer_state.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstring>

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

namespace {

// The errors of a write that say why it failed; others (a stdio library's
// probes leave ENOTTY, say) say nothing of the write.
bool names_a_cause(int error) {
    switch (error) {
    case EFBIG: case ENOSPC: case EDQUOT: case EIO: case EROFS: case EACCES: case EPERM: case ENOMEM:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::string st_write_failure(const replacing_file &file, int error) {
    std::string text = names_a_cause(error) ? std::string(" (") + std::strerror(error) + ")" : "";
    return text + (file.replaces() ? ": the file is left as it was" : ": no file was made");
}

std::string st_failed_write(const replacing_file &file, int error) {
    return names_a_cause(error) ? st_write_failure(file, error) : std::string();
}

int st_file_writer::fail(st_env &env, int error) {
    failed_ = true;
    env.error = "Error writing file" + st_write_failure(replace_, error ? error : EIO) + ".";
    return -1;
}

int st_file_writer::put(st_env &env, const std::string &s) {
    errno = 0;
    if (std::fwrite(s.data(), 1, s.size(), file_) == s.size()) return 0;
    return fail(env, errno);
}

int st_file_writer::close(st_env &env) {
    if (!file_) return 0;
    int rc = failed_ ? -1 : finish(env);
    errno = 0;
    // The flush of what is still buffered, and any write that failed before.
    if ((std::fflush(file_) != 0 || std::ferror(file_)) && rc == 0) rc = fail(env, errno);
    if (std::fclose(file_) != 0 && rc == 0) rc = fail(env, errno);
    file_ = nullptr;
    if (rc == 0 && !replace_.commit()) rc = fail(env, errno);
    if (rc != 0) replace_.abandon();
    return rc;
}

st_file_writer::~st_file_writer() {
    if (file_) std::fclose(file_);
}

int st_buffered_writer::open(st_env &env, const std::string &path) {
    if (replace_.begin(path, library_extension()) < 0) {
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
    errno = 0;
    int rc = write_all(env);
    if (rc != 0) {
        // A library that refused the data (a date an Excel sheet cannot
        // hold) has said why; one whose write failed is told the cause.
        const std::string failure = st_failed_write(replace_, errno);
        if (!failure.empty() && !env.error.empty() && env.error.back() == '.') env.error.pop_back();
        env.error += failure;
    } else if (!replace_.commit()) {
        env.error = "Error writing file " + path_ + st_write_failure(replace_, errno);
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
