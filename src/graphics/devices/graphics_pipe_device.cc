// The graphics pipe: all drawing handed to an outside graphics program over
// two pipes, binary messages to its standard input and one acknowledgement
// byte (then any answer) back from its standard output.  The program is
// started directly with an argument vector, never through a shell; its
// answers are checked before they are stored or divided by.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "graphics/devices/devices_state.h"
#include "graphics/devices/file_output.h"
#include "graphics/devices/graphics_pipe.h"
#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/plots.h"
#include "io/io.h"
#include "platform/platform.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

KELB_ARG_SIGNATURES(devices_graphics_pipe_signatures) = {
    {"graphicspipe", "program:chr[1] words:int[n] n:int"},
    {"S_send_ps_opcode", "opcode:chr[1]"},
    {"S_send_ps_string", "string:chr[1] opcode:chr[1]"},
    {"S_send_ps_strings", "strings:chr[n] n:int opcode:chr[1]"},
    {"S_send_ps_colors", "values:real[n*m] n:int m:int opcode:chr[1]"},
    {"S_send_ps_floats", "values:real[n] n:int opcode:chr[1]"},
    {"S_send_ps_int", "value:int[1] opcode:chr[1]"},
};

namespace {

constexpr long private_count = 207;
constexpr int sent_words = 131;  // /bgrp/ words 0-130 mirrored in private words 1-131
constexpr int gp_sent_par = 1;   // the first of those private words
constexpr int max_pairs = 75;    // changed words one "D" message carries

const device_template &pipe_template();

graphics_pipe_link *link_of(device_record *r) {
    if (!r || r->from != &pipe_template()) return nullptr;
    for (auto &p : devices_st().pipes)
        if (p.first == r) return &p.second;
    return nullptr;
}

// One message built in memory and written whole.
struct message {
    std::string bytes;
    void op(char c) { bytes += c; }
    void i32(int32_t v) { bytes.append(reinterpret_cast<const char *>(&v), 4); }
    void f32(float v) { bytes.append(reinterpret_cast<const char *>(&v), 4); }
    void floats(const float *v, int32_t n) {
        if (n > 0) bytes.append(reinterpret_cast<const char *>(v), static_cast<size_t>(n) * 4);
    }
    // Integer words go out as they are, like the floats.
    void words(const int32_t *v, int32_t n) { floats(reinterpret_cast<const float *>(v), n); }
    void raw(const char *s, size_t n) { bytes.append(s, n); }
    // A string: its length counted with the zero byte, the bytes and the zero.
    void string(const char *s) {
        size_t n = std::strlen(s);
        i32(static_cast<int32_t>(n + 1));
        bytes.append(s, n + 1);
    }
};

// How long the program may take over its start-up block, and the slice
// of a wait between looks at the recorded signals.
constexpr long startup_wait_ms = 10000;
constexpr long wait_slice_ms = 100;

// One exchange with the program: a broken pipe a flag while it lasts,
// given back when it ends (also by an error).  The waits for the program's
// answers look at the recorded signals between short slices, so that an
// interrupt or a termination request ends a wait on a program that never
// answers: the program is then stopped (the exchange is out of step) and
// the signal acted on as at any safe point.
class exchange {
public:
    exchange(device_record &r, graphics_pipe_link &l) : r_(r), l_(l), pipe_(true) {}

    // Up to n bytes of the program's output, as QvReadFromPipe gives them;
    // -2 when limit_ms (when positive) passed with nothing to read.
    ptrdiff_t read_some(void *into, size_t n, long limit_ms = 0) {
        long waited = 0;
        for (;;) {
            int ready = QvWaitReadable(l_.gp_in, wait_slice_ms);
            if (ready != 0) return QvReadFromPipe(l_.gp_in, into, n);
            waited += wait_slice_ms;
            if (S_process.pending_signal) {
                try {
                    check_signals(l_.ev);
                } catch (...) {
                    out_of_step();
                    throw;
                }
            }
            if (limit_ms > 0 && waited >= limit_ms) return -2;
        }
    }
    // The program is stopped; its next read or write finds it dead.
    void out_of_step() {
        end();
        if (l_.gp_pid != 0) QvKill(static_cast<pid_t>(l_.gp_pid), SIGKILL);
    }

    void send(const message &m) {
        if (!m.bytes.empty()) S_newio_fwrite(m.bytes.data(), 1, m.bytes.size(), l_.gp_out);
    }
    // The acknowledgement byte; false when the program is gone.
    bool ack(char wanted) {
        S_newio_fflush(l_.gp_out);
        char got = 0;
        if (read_some(&got, 1) != 1) {
            died();
            return false;
        }
        if (got == wanted) return true;
        end();
        if (got == 'A') zzabt_();
        // A break asked for by the program interrupts the session as the
        // user would; should control come back, the byte is a mismatch.
        if (got == 'B') QvKill(QvGetpid(), SIGINT);
        S_newio_fprintf(S_newio_stderr,
                        "Mismatch: wanted '%c', got '%c' (you should shut down this graphics device)\n", wanted, got);
        zzabt_();
    }
    // n bytes of an answer, or the system's message naming it and an abort.
    void answer(void *into, size_t n, const char *failure) {
        size_t have = 0;
        auto *p = static_cast<char *>(into);
        while (have < n) {
            size_t piece = n - have < 4096 ? n - have : 4096;
            ptrdiff_t got = read_some(p + have, piece);
            if (got <= 0) break;
            have += static_cast<size_t>(got);
        }
        if (have == n) return;
        end();
        S_newio_perror(failure);
        zzabt_();
    }
    // Reads and drops the rest of a refused answer, so that the next
    // exchange starts at its own acknowledgement.
    void drop(int64_t bytes) {
        char sink[4096];
        while (bytes > 0) {
            ptrdiff_t got = read_some(sink, bytes < 4096 ? static_cast<size_t>(bytes) : 4096);
            if (got <= 0) return;
            bytes -= got;
        }
    }
    int32_t answer_i32(const char *failure) {
        int32_t v = 0;
        answer(&v, 4, failure);
        return v;
    }
    // The parameter words changed since the program last saw them, in "D"
    // messages of at most 75 pairs.
    void diff() {
        const float *w = bgrp();
        float *sent = r_.dev_private + gp_sent_par;
        std::vector<float> pairs;
        for (int k = 0; k < sent_words; k++) {
            if (std::memcmp(&w[k], &sent[k], 4) == 0 || (std::isnan(w[k]) && std::isnan(sent[k]))) continue;
            pairs.push_back(static_cast<float>(k + 1));
            pairs.push_back(w[k]);
            sent[k] = w[k];
        }
        for (size_t at = 0; at < pairs.size(); at += 2 * max_pairs) {
            size_t count = std::min(pairs.size() - at, static_cast<size_t>(2 * max_pairs));
            message m;
            m.op('D');
            m.i32(static_cast<int32_t>(count));
            m.floats(pairs.data() + at, static_cast<int32_t>(count));
            send(m);
            if (!ack('D')) return;
        }
    }
    void end() { pipe_.finish(); }

private:
    void died() {
        if (l_.gp_died) return;
        l_.gp_died = true;
        end();
        if (l_.gp_closing)
            s_warning(l_.ev,
                      "Current graphics device died already (some wrapup procedures may not have been done)");
        else
            s_error(l_.ev, "Current graphics device died: remove it with dev.off()");
    }

    device_record &r_;
    graphics_pipe_link &l_;
    pipe_guard pipe_;
};

// The running program of the current device, or null (inert or not a pipe).
graphics_pipe_link *running(device_record **r) {
    *r = current_device();
    graphics_pipe_link *l = link_of(*r);
    return l && l->gp_pid != 0 ? l : nullptr;
}

// One request to the running program (nothing when there is none): the
// parameter differences when asked, the message build fills after its
// opcode, the acknowledgement, then answer reads what follows it.
template <class Build, class Answer>
void request(char op, bool with_diff, Build build, Answer answer) {
    device_record *r;
    graphics_pipe_link *l = running(&r);
    if (!l) return;
    exchange e(*r, *l);
    if (with_diff) e.diff();
    message m;
    m.op(op);
    build(m);
    e.send(m);
    if (e.ack(op)) answer(e);
}

void no_answer(exchange &) {}

// A drawing of n points: its arrays, and the last plotting position back.
void draw(char op, const float *const *arrays, int narrays, const int32_t *n, const char *failure) {
    request(
        op, true,
        [&](message &m) {
            m.i32(*n);
            for (int a = 0; a < narrays; a++) m.floats(arrays[a], *n);
        },
        [&](exchange &e) {
            float at[2];
            e.answer(at, sizeof at, failure);
            bgrp()[bgrp_word::lpp] = at[0];
            bgrp()[bgrp_word::lpp + 1] = at[1];
        });
}

void pipe_points(const float *x, const float *y, const int32_t *n, evaluator_record *) {
    const float *a[] = {x, y};
    draw('P', a, 2, n, "read (in points)");
}
void pipe_lines(const float *x, const float *y, const int32_t *n, evaluator_record *) {
    const float *a[] = {x, y};
    draw('L', a, 2, n, "read (in lines)");
}
void pipe_polygon(const float *x, const float *y, const int32_t *n, evaluator_record *) {
    const float *a[] = {x, y};
    draw('G', a, 2, n, "read (in polygon)");
}
void pipe_segments(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n,
                   evaluator_record *) {
    const float *a[] = {x0, y0, x1, y1};
    draw('S', a, 4, n, "read (in segments)");
}

void pipe_text(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
               evaluator_record *) {
    const int32_t count = *n > 0 ? *n : 0;
    request(
        'T', true,
        [&](message &m) {
            m.i32(count);
            m.f32(*x);
            m.f32(*y);
            m.f32(*adj);
            m.raw(s, static_cast<size_t>(count));
        },
        [&](exchange &e) {
            float at[2];
            e.answer(at, sizeof at, "read (in text)");
            bgrp()[bgrp_word::ncp] = at[0];
            bgrp()[bgrp_word::ncp + 1] = at[1];
        });
}

// A message without a body or answer, after the diff.
void simple(char op) {
    request(op, true, [](message &) {}, no_answer);
}

void pipe_eject(evaluator_record *ev) {
    device_record *r;
    if (!running(&r)) return;
    if (bgrp()[bgrp_word::ask] != 0) call_ask(ev);
    simple('E');
}

void pipe_refresh(evaluator_record *) { simple('d'); }

void pipe_flush(evaluator_record *) { S_newio_fputs("Flush not implemented for graphicspipe\n", S_newio_stdout); }
void pipe_signalled(evaluator_record *) {
    S_newio_fputs("Signalled not implemented for graphicspipe\n", S_newio_stdout);
}

void pipe_close(evaluator_record *) {
    device_record *r = current_device();
    graphics_pipe_link *l = link_of(r);
    if (!l) return;
    l->gp_closing = true;
    if (l->gp_pid != 0) {
        try {
            exchange e(*r, *l);
            e.diff();
            if (!l->gp_died) {
                message m;
                m.op('W');
                e.send(m);
                if (e.ack('W') && !l->gp_died) {
                    S_newio_fflush(l->gp_out);
                    message x;
                    x.op('X');
                    e.send(x);
                    S_newio_fflush(l->gp_out);
                    char last;
                    e.read_some(&last, 1, startup_wait_ms);  // then the program is ended anyway
                }
            }
        } catch (...) {
            graphics_pipe_end(*l);
            throw;
        }
    }
    graphics_pipe_end(*l);
}

void pipe_read_pen(float *x, float *y, int32_t *n_read, const int32_t *n_max, evaluator_record *ev) {
    *n_read = 0;
    request(
        'Q', true, [&](message &m) { m.i32(*n_max); },
        [&](exchange &e) {
            const int32_t n = e.answer_i32("read (in readpen)");
            const int32_t room = *n_max > 0 ? *n_max : 1;
            if (n < 0 || n > room) {
                e.drop(8 * static_cast<int64_t>(n));
                e.end();
                s_error(ev, "graphicspipe: the program read %ld points from the pen (Q), more than the %ld asked for",
                        static_cast<long>(n), static_cast<long>(room));
            }
            if (n > 0) {
                e.answer(x, static_cast<size_t>(n) * 4, "read (in readpen)");
                e.answer(y, static_cast<size_t>(n) * 4, "read (in readpen)");
            }
            *n_read = n;
        });
}

// The hook: the values and results go out; the program answers both lists,
// which it may shorten, never lengthen, and its answer takes their place.
// A count refused is an error before its list is stored; the rest of the
// answer is read to its end first, so the pipe stays in step.
void pipe_hook(const int32_t *code, float *values, int32_t *n, float *results, int32_t *n_results,
               evaluator_record *ev) {
    request(
        'h', false,
        [&](message &m) {
            m.i32(*code);
            m.i32(*n);
            m.floats(values, *n);
            m.i32(*n_results);
            m.floats(results, *n_results);
        },
        [&](exchange &e) {
            const int32_t n2 = e.answer_i32("read n (in hook)");
            if (n2 > *n) {
                // The x the program sent and its m and y.
                e.drop(4 * static_cast<int64_t>(n2));
                const int32_t m2 = e.answer_i32("read m (in hook)");
                e.drop(4 * static_cast<int64_t>(m2));
                e.end();
                s_error(ev, "device driver increased n in hook");
            }
            if (n2 > 0) e.answer(values, static_cast<size_t>(n2) * 4, "read x (in hook)");
            *n = n2 > 0 ? n2 : 0;
            const int32_t m2 = e.answer_i32("read m (in hook)");
            if (m2 > *n_results) {
                e.drop(4 * static_cast<int64_t>(m2));
                e.end();
                s_error(ev, "device driver increased m in hook");
            }
            if (m2 > 0) e.answer(results, static_cast<size_t>(m2) * 4, "read y (in hook)");
            *n_results = m2 > 0 ? m2 : 0;
        });
}

void pipe_image(const float *x, const float *y, const float *z, const int32_t *nx, const int32_t *ny,
                const int32_t *nz, const float *zmin, const float *zmax, const float *blank, evaluator_record *ev) {
    if (static_cast<int64_t>(*nz) != (static_cast<int64_t>(*nx) - 1) * (static_cast<int64_t>(*ny) - 1))
        s_error(ev, "zimagz: bad dimensions");
    if (*nx < 2 || *ny < 2) s_error(ev, "zimagz: arrays too small");
    request(
        'i', true,
        [&](message &m) {
            m.i32(*nx);
            m.floats(x, *nx);
            m.i32(*ny);
            m.floats(y, *ny);
            m.i32(*nz);
            m.floats(z, *nz);
            m.f32(*zmin);
            m.f32(*zmax);
            m.f32(*blank);
        },
        no_answer);
}

void pipe_save(const char *parameters, const int32_t *, evaluator_record *) {
    const char *text = parameters ? parameters : "";
    request(
        's', true,
        [&](message &m) {
            m.i32(static_cast<int32_t>(std::strlen(text)));
            m.raw(text, std::strlen(text));
        },
        no_answer);
}

// Labels as the brush and spin commands hand them: one text buffer and a
// position per label; label i starts at the buffer plus (position i minus
// position 0) and ends at its zero byte.  Sent as a string block.
void label_block(message &m, const void *positions, const void *text, int32_t count) {
    const auto *at = static_cast<const int32_t *>(positions);
    const auto *buffer = static_cast<const char *>(text);
    std::vector<const char *> labels;
    size_t total = 0;
    for (int32_t i = 0; i < count; i++) {
        labels.push_back(buffer + (at[i] - at[0]));
        total += std::strlen(labels.back()) + 1;
    }
    m.i32(static_cast<int32_t>(total));
    for (const char *l : labels) m.string(l);
}

// Brushing: the data, the flags, both label blocks and the highlight go out;
// the rows the user chose come back, never more than there are rows.
void pipe_brush(void *const *a, evaluator_record *ev) {
    const int32_t rows = *static_cast<const int32_t *>(a[1]), columns = *static_cast<const int32_t *>(a[2]);
    request(
        'b', true,
        [&](message &m) {
            m.i32(rows);
            m.i32(columns);
            m.floats(static_cast<const float *>(a[0]), rows * columns);
            m.i32(*static_cast<const int32_t *>(a[3]) != 0);
            m.i32(*static_cast<const int32_t *>(a[4]) != 0);
            label_block(m, a[5], a[6], columns);
            label_block(m, a[7], a[8], rows);
            m.words(static_cast<const int32_t *>(a[9]), rows);
        },
        [&](exchange &e) {
            auto *chosen = static_cast<int32_t *>(a[10]);
            auto *count = static_cast<int32_t *>(a[11]);
            const int32_t k = e.answer_i32("read (in zbrshz)");
            if (k < 0 || k > rows) {
                e.drop(4 * static_cast<int64_t>(k));
                e.end();
                *count = 0;
                s_error(ev, "graphicspipe: the program chose %ld rows of a brush of %ld (b)", static_cast<long>(k),
                        static_cast<long>(rows));
            }
            if (k > 0) e.answer(chosen, static_cast<size_t>(k) * 4, "read (in zbrshz)");
            *count = k;
        });
}

void pipe_spin(void *const *a, evaluator_record *) {
    const int32_t rows = *static_cast<const int32_t *>(a[1]), columns = *static_cast<const int32_t *>(a[2]);
    request(
        'r', true,
        [&](message &m) {
            m.i32(rows);
            m.i32(columns);
            m.floats(static_cast<const float *>(a[0]), rows * columns);
            label_block(m, a[3], a[4], columns);
            m.raw(static_cast<const char *>(a[5]), 1);
            m.words(static_cast<const int32_t *>(a[6]), rows);
        },
        no_answer);
}

// The mode character comes back after the acknowledgement, checked as one.
void pipe_set_mode(const char *mode, evaluator_record *) {
    request('m', true, [&](message &m) { m.raw(mode, 1); }, [&](exchange &e) { e.ack(mode[0]); });
}

s_object *pipe_menu(s_object *, s_object *args, evaluator_record *ev) {
    device_record *r;
    graphics_pipe_link *l = running(&r);
    if (!l) return S_void;
    const long nargs = args ? args->length : 0;
    if (nargs < 1) return S_void;
    s_object *items = coevec(args->value.tree[0], S_MODE_CHAR, 0, 63, ev);
    const char *title = "";
    if (nargs >= 3) {
        s_object *t = coevec(args->value.tree[2], S_MODE_CHAR, 0, 63, ev);
        if (t && t->length > 0 && t->value.String[0]) title = t->value.String[0];
    }
    const long k = items ? items->length : 0;
    auto item = [&](long i) { return items->value.String[i] ? items->value.String[i] : ""; };
    message m;
    m.op('z');
    m.op('m');
    m.i32(static_cast<int32_t>(k + 1));
    size_t total = std::strlen(title) + 1;
    for (long i = 0; i < k; i++) total += std::strlen(item(i)) + 1;
    m.i32(static_cast<int32_t>(total));
    m.i32(static_cast<int32_t>(std::strlen(title) + 1));
    for (long i = 0; i < k; i++) m.i32(static_cast<int32_t>(std::strlen(item(i)) + 1));
    m.raw(title, std::strlen(title) + 1);
    for (long i = 0; i < k; i++) m.raw(item(i), std::strlen(item(i)) + 1);
    exchange e(*r, *l);
    e.send(m);
    int32_t choice = 0;
    if (e.ack('z')) {
        int32_t count = 0;
        size_t got = 0;
        S_newio_fflush(l->gp_out);
        while (got < 4) {
            ptrdiff_t g = e.read_some(reinterpret_cast<char *>(&count) + got, 4 - got);
            if (g <= 0) break;
            got += static_cast<size_t>(g);
        }
        if (got < 4) {
            e.end();
            s_error(ev, "Failure 1 in graphics pipe menu");
        }
        if (count == 4) {
            int32_t c = 0;
            got = 0;
            while (got < 4) {
                ptrdiff_t g = e.read_some(reinterpret_cast<char *>(&c) + got, 4 - got);
                if (g <= 0) break;
                got += static_cast<size_t>(g);
            }
            if (got < 4) {
                e.end();
                s_error(ev, "Failure 3 in graphics pipe menu");
            }
            if (c < 0 || c > k + 1) {
                e.end();
                s_warning(ev, "Failure 4 in graphics pipe menu");
                c = 0;
            }
            choice = c;
        } else {
            // Any other count is dropped, in pieces, before the warning (which
            // may be an error); a negative one is no count.
            e.drop(count);
            e.end();
            s_warning(ev, "Failure 2 in graphics pipe menu");
        }
    }
    s_object *answer = alcvec(S_MODE_INT, 1, ev);
    answer->value.Long[0] = choice;
    return answer;
}

constexpr device_template make_template() {
    device_template t;
    t.name = "graphicspipe";
    t.private_count = private_count;
    device_ops &o = t.ops;
    o.dev_close = pipe_close;
    o.dev_flush = pipe_flush;
    o.dev_signalled = pipe_signalled;
    o.dev_points = pipe_points;
    o.dev_lines = pipe_lines;
    o.dev_polygon = pipe_polygon;
    o.dev_text = pipe_text;
    o.dev_segments = pipe_segments;
    o.dev_eject = pipe_eject;
    o.dev_read_pen = pipe_read_pen;
    o.dev_menu = pipe_menu;
    o.dev_hook = pipe_hook;
    o.dev_query_xy = [](int32_t *ix, int32_t *iy, int32_t *status, evaluator_record *) { bquxyz_(ix, iy, status); };
    o.dev_image = pipe_image;
    o.dev_save = pipe_save;
    o.dev_refresh = pipe_refresh;
    o.dev_set_mode = pipe_set_mode;
    o.dev_brush = pipe_brush;
    o.dev_spin = pipe_spin;
    return t;
}

const device_template &pipe_template() {
    static constexpr device_template t = make_template();
    return t;
}

// The start-up block is the device's words: a raster size, extent or
// character cell that is not positive would be divided by later.
void check_startup_block(const float *w, evaluator_record *ev) {
    using namespace bgrp_word;
    const struct {
        bool ok;
        const char *what;
    } checks[] = {
        {w[raster_x] > 0 && w[raster_y] > 0 && std::isfinite(w[raster_x]) && std::isfinite(w[raster_y]),
         "raster sizes"},
        {w[dev_x2] > w[dev_x1] && w[dev_y2] > w[dev_y1] && std::isfinite(w[dev_x2] - w[dev_x1]) &&
             std::isfinite(w[dev_y2] - w[dev_y1]),
         "device extents"},
        {w[cell_w] > 0 && w[cell_h] > 0 && std::isfinite(w[cell_w]) && std::isfinite(w[cell_h]), "character cell"},
    };
    for (const auto &c : checks)
        if (!c.ok) s_error(ev, "graphicspipe: the program's start-up block (M) has unusable %s", c.what);
}

}  // namespace

void graphics_pipe_end(graphics_pipe_link &l) {
    if (l.gp_out) {
        S_newio_fclose(l.gp_out);
        l.gp_out = nullptr;
    }
    if (l.gp_in >= 0) {
        QvCloseFile(l.gp_in);
        l.gp_in = -1;
    }
    if (l.gp_pid != 0) {
        QvKill(static_cast<pid_t>(l.gp_pid), SIGKILL);
        int status;
        QvWaitpid(static_cast<pid_t>(l.gp_pid), &status, 0);
        l.gp_pid = 0;
    }
    auto &pipes = devices_st().pipes;
    for (auto it = pipes.begin(); it != pipes.end(); ++it)
        if (&it->second == &l) {
            pipes.erase(it);
            break;
        }
}

extern "C" long QvOpenPipe0(const char *command, int32_t option, S_newio_stream **out, int *in) {
    *out = nullptr;
    *in = -1;
    // Built before the start: the child may not allocate.
    std::string name = command;
    char *argv[] = {name.data(), nullptr};
    int to = -1, from = -1;
    (void)option;  // every caller passes 0: the program is started directly, not through a shell
    long pid = QvCreateProgramPipe(command, argv, QV_PIPE_TO_COMMAND | QV_PIPE_FROM_COMMAND, &to, &from);
    if (pid == 0) return 0;
    *out = S_newio_fdopen(to, "w");
    if (!*out) QvCloseFile(to);
    *in = from;
    return pid;
}

extern "C" void graphicspipe(char **program, int32_t *words, int32_t *n) {
    evaluator_record *ev = S_evaluator;
    const std::string path = program[0] ? program[0] : "";
    const device_record *made = nullptr;
    try {
        open_device(
            pipe_template(),
            [&](device_record &r, float *w) {
                auto &pipes = devices_st().pipes;
                made = &r;
                pipes.emplace_back(&r, graphics_pipe_link{});
                graphics_pipe_link &l = pipes.back().second;
                l.ev = ev;
                if (path.empty() || QvAccess(path.c_str(), 1) != 0)
                    s_error(ev, "Cannot execute graphics program '%s' -- it does not exist or is not executable",
                            path.c_str());
                S_newio_stream *to = nullptr;
                int from = -1;
                long pid = QvOpenPipe0(path.c_str(), 0, &to, &from);
                if (pid == 0) {
                    S_newio_fprintf(S_newio_stderr, "Cannot execute graphics program \"%s\" (%s)\n", path.c_str(),
                                    std::strerror(errno));
                    return;  // inert
                }
                l.gp_pid = pid;
                l.gp_in = from;
                l.gp_out = to;
                if (!l.gp_out)
                    s_error(ev, "Cannot execute graphics program '%s' -- it does not exist or is not executable",
                            path.c_str());
                exchange e(r, l);
                message m;
                m.op('M');
                m.i32(*n);
                for (int32_t k = 0; k < *n; k++) m.i32(words[k]);
                e.send(m);
                S_newio_fflush(l.gp_out);
                float block[200];
                size_t have = 0;
                while (have < sizeof block) {
                    ptrdiff_t got = e.read_some(reinterpret_cast<char *>(block) + have, sizeof block - have,
                                                startup_wait_ms);
                    if (got == -2) {
                        e.out_of_step();
                        s_error(ev, "graphics.pipe: the program '%s' sent no start-up block within %ld seconds",
                                path.c_str(), startup_wait_ms / 1000);
                    }
                    if (got <= 0) break;
                    have += static_cast<size_t>(got);
                }
                e.end();
                if (have < sizeof block) s_error(ev, "zparmz : Device not active");
                check_startup_block(block, ev);
                std::memcpy(w, block, sizeof block);
                std::memcpy(r.dev_private + gp_sent_par, block, sent_words * sizeof(float));
            },
            ev);
    } catch (...) {
        // A refused open leaves no program running and no link behind.
        for (auto &p : devices_st().pipes)
            if (p.first == made) {
                graphics_pipe_end(p.second);
                break;
            }
        throw;
    }
}

namespace {

// The running pipe of the current device for an extension message, or an
// S error when the current device is of another kind; null when inert.
graphics_pipe_link *extension_target(const char *routine, device_record **r, evaluator_record *ev) {
    *r = current_device();
    graphics_pipe_link *l = link_of(*r);
    if (!l) s_error(ev, "%s: the current graphics device is not a graphics pipe", routine);
    return l->gp_pid != 0 ? l : nullptr;
}

message extension(const char *opcode) {
    message m;
    m.op('z');
    m.op('p');
    m.raw(opcode, std::strlen(opcode));
    return m;
}

void send_extension(device_record *r, graphics_pipe_link *l, const message &m) {
    exchange e(*r, *l);
    e.send(m);
    e.ack('z');
}

}  // namespace

extern "C" {

void S_send_ps_opcode(char **opcode) {
    device_record *r;
    graphics_pipe_link *l = extension_target("S_send_ps_opcode", &r, S_evaluator);
    if (!l) return;
    exchange e(*r, *l);
    e.send(extension(opcode[0] ? opcode[0] : ""));
    S_newio_fflush(l->gp_out);
}

void S_send_ps_string(char **string, char **opcode) {
    device_record *r;
    graphics_pipe_link *l = extension_target("S_send_ps_string", &r, S_evaluator);
    if (!l || !string[0]) return;
    message m = extension(opcode[0] ? opcode[0] : "");
    m.string(string[0]);
    send_extension(r, l, m);
}

void S_send_ps_strings(char **strings, int32_t *n, char **opcode) {
    device_record *r;
    graphics_pipe_link *l = extension_target("S_send_ps_strings", &r, S_evaluator);
    if (!l || *n < 1) return;
    message m = extension(opcode[0] ? opcode[0] : "");
    m.i32(*n);
    for (int32_t k = 0; k < *n; k++) m.string(strings[k] ? strings[k] : "");
    send_extension(r, l, m);
}

void S_send_ps_colors(float *values, int32_t *n, int32_t *m_count, char **opcode) {
    device_record *r;
    graphics_pipe_link *l = extension_target("S_send_ps_colors", &r, S_evaluator);
    if (!l || *n < 1) return;
    message m = extension(opcode[0] ? opcode[0] : "");
    m.i32(*n);
    m.i32(*m_count);
    m.floats(values, static_cast<int32_t>(static_cast<int64_t>(*n) * *m_count));
    send_extension(r, l, m);
}

void S_send_ps_floats(float *values, int32_t *n, char **opcode) {
    device_record *r;
    graphics_pipe_link *l = extension_target("S_send_ps_floats", &r, S_evaluator);
    if (!l) return;
    message m = extension(opcode[0] ? opcode[0] : "");
    m.floats(values, *n);
    send_extension(r, l, m);
}

void S_send_ps_int(int32_t *value, char **opcode) {
    device_record *r;
    graphics_pipe_link *l = extension_target("S_send_ps_int", &r, S_evaluator);
    if (!l) return;
    message m = extension(opcode[0] ? opcode[0] : "");
    m.i32(*value);
    send_extension(r, l, m);
}

}  // extern "C"
