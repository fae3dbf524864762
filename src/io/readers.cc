// The task readers (io/readers.h): a vector in the I/O state, standard
// input first; the read mask holds the descriptors of every reader that
// has one.
#include "io/readers.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "io/connections.h"
#include "io/io_state.h"
#include "storage/storage.h"

#include <algorithm>

namespace {

// Keeps highest_fd one past the largest descriptor, the form select() takes as its count: readers
// on 0 and 5 give 6. With no descriptor left it stays at its floor of 1.
void recompute_highest() {
    io_state &st = io_st();
    st.highest_fd = 1;
    for (const task_reader &r : st.readers)
        if (r.fd >= 0 && r.fd + 1 > st.highest_fd) st.highest_fd = r.fd + 1;
}

s_object *drop_reader_at(size_t i, evaluator_record *ev) {
    io_state &st = io_st();
    // Copied out because the erase below destroys the entry, while its descriptor and end
    // expression are still needed.
    task_reader r = st.readers[i];
    if (r.function) decr_ref_count(r.function, 1, nullptr, ev);
    st.readers.erase(st.readers.begin() + static_cast<long>(i));
    if (r.fd >= 0) {
        // Two readers can share a descriptor, so its mask bit is cleared only when no remaining
        // reader uses it.
        bool shared = false;
        for (const task_reader &o : st.readers) shared = shared || o.fd == r.fd;
        if (!shared) FD_CLR(r.fd, &reader_mask());
    }
    recompute_highest();
    // last_served is an index into the table; once it points past the shortened end it goes back
    // to -1, meaning none.
    if (st.last_served >= static_cast<long>(st.readers.size())) st.last_served = -1;
    // This comes last, with the table already consistent, because dropping the last reader while
    // no monitor is set ends the session here.
    no_more_events_check();
    return r.end ? r.end : blt_in_NULL;
}

}  // namespace

fd_set &reader_mask() {
    io_state &st = io_st();
    // The mask is zeroed on first use, so code must reach it through this function and not through
    // st.read_mask directly.
    if (!st.mask_ready) {
        FD_ZERO(&st.read_mask);
        st.mask_ready = true;
    }
    return st.read_mask;
}

s_object *keep_for_events(s_object *x, evaluator_record *ev) {
    if (!x) return nullptr;
    scoped_alloc_frame in_constants(-2, ev);
    s_object *copy = copy_data(x, cons_frame, ev);
    set_perm_ref(copy, cons_frame, ev);
    return copy;
}

void no_more_events_check() {
    if (io_st().readers.empty() && !io_st().session.monitors_set) s_terminate("No more possible events");
}

int set_reader(s_connection *connection, s_object *function, s_object *end, s_object *argument,
               evaluator_record *ev) {
    s_connection *live = connection ? lookup_connection(connection, ev) : ev->stdin_connection;
    if (!live) live = connection;
    if (!live) s_error(ev, "Can't open connection \"%s\" for event reader", "stdin");
    // The sign is tested as well because a negative open_flags can still have the CON_READ bit
    // set.
    if (!(live->open_flags & CON_READ) || live->open_flags < 0) {
        bool fifo = con_is_class(live, "fifo"), pipe = con_is_class(live, "pipe");
        // A fifo is opened for both directions: with a writer always present, reads do not hit end
        // of file when the other side closes.
        int32_t flags = fifo ? CON_BOTH : CON_READ;
        if (!pipe) flags |= CON_NONBLOCK;
        int opened = 0;
        s_connection *o = open_connection(live, nullptr, flags, &opened, nullptr, ev);
        if (o) live = o;
        if (!(live->open_flags & CON_READ))
            s_error(ev, "Can't open connection \"%s\" for event reader",
                    live->description ? live->description : "");
    }
    // Opening may have changed the live record, so it is looked up again before its descriptor and
    // tag are read.
    if (s_connection *updated = lookup_connection(live, ev)) live = updated;
    int fd = live->read_fd;
    int tag = live->read_tag;
    std::vector<task_reader> &readers = io_st().readers;
    // Room is made before the search, so the iterator found below stays valid: capacity starts at
    // 10 or more, then doubles, 10 to 20.
    if (readers.capacity() < 10) readers.reserve(10);
    else if (readers.size() >= readers.capacity()) readers.reserve(readers.capacity() * 2);
    auto it = std::find_if(readers.begin(), readers.end(), [&](const task_reader &r) {
        return r.connection && r.connection->read_tag == tag && tag != 0;
    });
    task_reader r{fd, live, keep_for_events(function, ev), keep_for_events(end, ev), keep_for_events(argument, ev)};
    if (it != readers.end()) *it = r;
    else readers.push_back(r);
    fd_set &mask = reader_mask();
    if (fd >= 0) {
        FD_SET(fd, &mask);
        // Adding a reader can only raise the bound; lowering it is left to recompute_highest() on
        // a drop.
        if (fd + 1 > io_st().highest_fd) io_st().highest_fd = fd + 1;
    }
    return tag;
}

int is_task_reader(int tag) {
    for (const task_reader &r : io_st().readers)
        if (r.connection && r.connection->read_tag == tag) return 1;
    return 0;
}

s_object *drop_reader(int tag, evaluator_record *ev) {
    std::vector<task_reader> &readers = io_st().readers;
    if (readers.empty()) return nullptr;
    if (tag == -1) return drop_reader_at(readers.size() - 1, ev);
    // Searches from the end, so of several readers with one tag the last in the table goes. The
    // test precedes the decrement, which lets the unsigned k stop after index 0.
    for (size_t k = readers.size(); k-- > 0;)
        if (readers[k].connection && readers[k].connection->read_tag == tag) return drop_reader_at(k, ev);
    return nullptr;
}

long reader_count() { return static_cast<long>(io_st().readers.size()); }

s_object *reader_end(long i) {
    if (i < 0 || i >= reader_count()) return nullptr;
    return io_st().readers[static_cast<size_t>(i)].end;
}

// Resetting mask_ready is enough to empty the mask, since the next reader_mask() call zeroes it.
// Unlike a drop, this does not check for remaining events, so it does not end the session.
void clear_readers() {
    io_state &st = io_st();
    st.readers.clear();
    st.readers.shrink_to_fit();
    st.mask_ready = false;
    st.highest_fd = 1;
    st.last_served = -1;
}

void note_monitors_set(bool set) { io_st().session.monitors_set = set; }
void set_readers_served(bool served) { io_st().session.readers_served = served; }

// The end expression that drop_reader() returns is discarded here, and closing the last reader's
// connection can end the session.
void drop_closed_reader(s_connection *record, evaluator_record *ev) {
    if (io_st().session.readers_served && record && is_task_reader(record->read_tag)) drop_reader(record->read_tag, ev);
}

void set_default_reader(evaluator_record *ev) {
    if (io_st().session.readers_served) set_reader(nullptr, nullptr, nullptr, nullptr, ev);
}
