// The plotter-like devices' outputs: their table entries, and whole writes
// under the broken-pipe guard.
#include "graphics/devices/plot_output.h"

#include <cerrno>
#include <cstring>

#include "core/core.h"
#include "graphics/devices/file_output.h"
#include "graphics/plots/plots.h"
#include "io/io.h"

namespace plot_generic {

// These adapters give the library routines the signature of the device operations; the evaluator
// argument is dropped.
void points(const float *x, const float *y, const int32_t *n, evaluator_record *) { bpntsz_(x, y, n); }
void lines(const float *x, const float *y, const int32_t *n, evaluator_record *) { blinsz_(x, y, n); }
void polygon(const float *x, const float *y, const int32_t *n, evaluator_record *) { bpolyz_(x, y, n); }
void segments(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n,
              evaluator_record *) {
    bsegsz_(x0, y0, x1, y1, n);
}
void text(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
          evaluator_record *) {
    // The length goes along a second time as a size_t, where a negative count would become huge,
    // so it is passed as 0.
    btextz_(x, y, s, n, adj, static_cast<size_t>(*n < 0 ? 0 : *n));
}
void read_pen(float *x, float *y, int32_t *n_read, const int32_t *n_max, evaluator_record *) {
    // The routine takes a non-const pointer, so it gets a copy and the caller's limit stays
    // untouched.
    int32_t nmax = *n_max;
    brdpnz_(x, y, n_read, &nmax);
}
void query_xy(int32_t *ix, int32_t *iy, int32_t *status, evaluator_record *) { bquxyz_(ix, iy, status); }

}  // namespace plot_generic


namespace {

// Reports, once, that a file's stream met a failed write (not ok); a
// command's or standard output's failures are not the file's.
void check_written(plot_output &out, bool ok, int error, evaluator_record *ev) {
    // Only a file has a path, so an empty one marks a command or standard output.
    if (ok || out.failed || out.path.empty()) return;
    // Set before the error is raised, since control does not come back from it; later writes see
    // the flag and return at once.
    out.failed = true;
    s_error(ev, "%s: cannot write the file \"%s\": %s", out.device.c_str(), out.path.c_str(),
            std::strerror(error ? error : EIO));
}

}  // namespace

long plot_output_open(const char *name, bool to_command, bool allow_stdout, const char *device) {
    S_newio_stream *s = nullptr;
    bool std_out = allow_stdout && (!name || !*name);
    if (std_out) {
        s = S_newio_stdout;
    } else if (name && *name) {
        interrupt_ignored quiet;
        s = to_command ? S_newio_popen(name, "w") : open_whole_file(name, false);
    }
    if (!s) return 0;
    auto &outs = devices_st().plot_outputs;
    // The first entry without a stream is reused: with handles 1 and 2 in use, closing 1 makes the
    // next open return 1 again.
    size_t k = 0;
    while (k < outs.size() && outs[k].stream) k++;
    if (k == outs.size()) outs.emplace_back();
    // Clears what the previous user left, such as its path and failed flag.
    outs[k] = plot_output{};
    outs[k].stream = s;
    outs[k].to_command = to_command && !std_out;
    outs[k].to_stdout = std_out;
    outs[k].device = device;
    if (!std_out && !to_command) outs[k].path = name;
    // Standard output is not counted here, and the closing functions do not count it down either.
    if (!std_out) devices_st().open_files++;
    // Handles start at 1, which leaves 0 to mean failed or closed.
    return static_cast<long>(k) + 1;
}

plot_output *plot_output_of(float handle) {
    auto &outs = devices_st().plot_outputs;
    long h = static_cast<long>(handle);
    if (h < 1 || h > static_cast<long>(outs.size())) return nullptr;
    plot_output &o = outs[static_cast<size_t>(h - 1)];
    return o.stream ? &o : nullptr;
}

void plot_output_close(plot_output &out) {
    S_newio_stream *s = out.stream;
    bool std_out = out.to_stdout;
    // The entry is freed before the stream is closed, so what the close needs is copied out first.
    out = plot_output{};
    if (!s || std_out) return;
    devices_st().open_files--;
    pipe_guard guard(true);  // a command that is gone must not end the session at close
    close_whole_file(s);
}

void plot_output_finish(plot_output &out, evaluator_record *ev) {
    S_newio_stream *s = out.stream;
    if (!s || out.to_stdout) {
        plot_output_close(out);
        return;
    }
    // The copy also carries the failed flag, so a failure already reported during a write is not
    // reported again at close.
    plot_output done = out;  // the names, for the message
    out = plot_output{};
    devices_st().open_files--;
    errno = 0;
    // The error flag has to be read while the stream still exists.
    bool ok = (s->flags & S_NEWIO_ERR) == 0;
    {
        pipe_guard guard(true);  // a command that is gone must not end the session at close
        // The close stands first in the condition so that it runs even when an earlier write
        // failed.
        ok = close_whole_file(s) == 0 && ok;
    }
    check_written(done, ok, errno, ev);
}

void plot_output_write(plot_output *out, const std::string &text, bool flush, const char *broken_message,
                       evaluator_record *ev) {
    if (!out || !out->stream || out->failed) return;
    bool broken, ok = true;
    int error = 0;
    {
        pipe_guard guard(out->to_command);
        errno = 0;
        if (!text.empty()) ok = S_newio_fwrite(text.data(), 1, text.size(), out->stream) == text.size();
        // A command is flushed after each write, so that a broken pipe shows while the guard is in
        // force. The flush comes before "&& ok" and so runs even after a short write.
        if (flush || out->to_command) ok = S_newio_fflush(out->stream) == 0 && ok;
        // Saved before finish, which may change errno.
        error = errno;
        broken = guard.finish();
    }
    // Must come before the close below, which resets the entry and its stream pointer.
    check_written(*out, ok && (out->stream->flags & S_NEWIO_ERR) == 0, error, ev);
    if (broken) {
        // The entry is closed first because the error does not return here.
        plot_output_close(*out);
        s_error(ev, "%s", broken_message);
    }
}
