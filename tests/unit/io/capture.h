// Test helpers of the I/O and error tests: a stream that records what is
// flushed through it, hand-made evaluation frames, and a scratch directory.
#pragma once

#include "core/evaluator.h"
#include "io/io.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace io_test {

// A stream whose write hook appends to `text` and records each write size.
struct capture_stream {
    S_newio_stream *stream = nullptr;
    std::string text;
    std::vector<long> writes;
    FILE *sink = nullptr;

    static long hook(S_newio_stream *s, const char *bytes, long n);
    capture_stream() {
        sink = std::fopen("/dev/null", "w");
        stream = S_newio_open_from_stdio(sink, hook, nullptr, nullptr);
        registry().push_back(this);
    }
    ~capture_stream() {
        auto &r = registry();
        for (size_t i = 0; i < r.size(); i++)
            if (r[i] == this) r.erase(r.begin() + static_cast<long>(i));
        S_newio_fclose(stream);
    }
    std::string take() {
        S_newio_fflush(stream);
        std::string t;
        t.swap(text);
        return t;
    }
    static std::vector<capture_stream *> &registry() {
        static std::vector<capture_stream *> r;
        return r;
    }
};

inline long capture_stream::hook(S_newio_stream *s, const char *bytes, long n) {
    if (!bytes) return 0;
    for (capture_stream *c : registry()) {
        if (c->stream == s) {
            c->text.append(bytes, static_cast<size_t>(n));
            c->writes.push_back(n);
        }
    }
    return n;
}

// Evaluation frames 1..n without an evaluator: the frame list header, the
// per-frame function names and parents the error machinery reads.
struct hand_frames {
    evaluator_record *ev;
    s_object frames_header{};
    std::vector<s_object *> frame_objects;  // none: no frame has locals
    std::vector<char *> names;
    std::vector<int32_t> parents;
    std::vector<std::string> name_texts;
    // The frames' calls: none, whatever calls earlier tests left in the
    // evaluator's own list (their objects may be gone with their frames).
    s_object calls_header{};
    std::vector<s_object *> calls;
    evaluator_record saved;

    hand_frames(evaluator_record *e, long n, std::vector<std::string> fun = {}) : ev(e), saved(*e) {
        frames_header.mode = S_MODE_LIST;
        frames_header.length = static_cast<int32_t>(n);
        frame_objects.assign(static_cast<size_t>(n), nullptr);
        frames_header.value.tree = frame_objects.data();
        name_texts.assign(static_cast<size_t>(n) + 1, "");
        for (size_t i = 0; i < fun.size() && i + 1 <= static_cast<size_t>(n); i++) name_texts[i + 1] = fun[i];
        for (auto &t : name_texts) names.push_back(t.data());
        parents.assign(static_cast<size_t>(n) + 1, 0);
        for (long f = 2; f <= n; f++) parents[static_cast<size_t>(f)] = static_cast<int32_t>(f - 1);
        calls.assign(static_cast<size_t>(n), nullptr);
        calls_header.mode = S_MODE_LIST;
        calls_header.length = calls_header.nalloc = static_cast<int32_t>(n);
        calls_header.value.tree = calls.data();
        ev->calls = &calls_header;
        ev->quick_name = nullptr;
        ev->quick_call = nullptr;
        ev->Frames = &frames_header;
        ev->fun_names = names.data();
        ev->parents_view = parents.data();
        ev->running = 1;
        ev->cur_frame = n;
        ev->alloc_frame = n;
        ev->restart_frame = 0;
    }
    ~hand_frames() {
        ev->Frames = saved.Frames;
        ev->calls = saved.calls;
        ev->quick_name = saved.quick_name;
        ev->quick_call = saved.quick_call;
        ev->fun_names = saved.fun_names;
        ev->parents_view = saved.parents_view;
        ev->running = saved.running;
        ev->cur_frame = saved.cur_frame;
        ev->alloc_frame = saved.alloc_frame;
        ev->restart_frame = 0;
    }
};

// A fresh scratch directory removed at the end.
struct scratch_dir {
    std::string path;
    scratch_dir() {
        char tmpl[] = "/tmp/kelb-io-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~scratch_dir() {
        std::string cmd = "rm -rf '" + path + "'";
        if (std::system(cmd.c_str()) != 0) {
        }
    }
    std::string file(const std::string &name) const { return path + "/" + name; }
};

inline std::string read_file(const std::string &path) {
    std::string out;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

inline void write_file(const std::string &path, const std::string &text) {
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

}  // namespace io_test
