// Reload files.  The file is created afresh (O_EXCL, O_NOFOLLOW) and the
// program re-executed through /proc/self/exe.  Everything rebuilt from the
// file is re-derived from its saved components: no pointer of the old
// process is kept (frame objects are not saved, records are made anew).
#include "session/reload.h"


#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "db/db.h"
#include "session/audit.h"
#include "eval/eval.h"
#include "session/events.h"
#include "session/session_init.h"
#include "io/io.h"
#include "platform/platform.h"
#include "session/session_state.h"
#include "storage/storage.h"

namespace {

s_object *int_vector(long n, evaluator_record *ev) { return alcvec(S_MODE_INT, n, ev); }

// The database using storage frame -k, or null.
db_record *db_of_frame(long k, long *index) {
    // Storage frames of databases are negative, so k = 3 looks up frame -3. *index is set even
    // when the result is null, and is DB_NONE when no database uses the frame.
    long i = db_index_of_storage_frame(-k);
    *index = i;
    if (i == DB_NONE) return nullptr;
    db_record *r = db_at(i);
    return r && r->kind != DB_UNUSED ? r : nullptr;
}

// The live entries of a database's name table.
std::vector<const name_entry *> live_entries(const db_record *r) {
    // The result points into the table itself, so it holds only until the table changes. Deleted
    // slots keep a marker as their name and are passed over together with the empty ones.
    std::vector<const name_entry *> live;
    s_object *deleted = get_unhashedMarker();
    for (int32_t i = 0; r->table && i < r->table->size; i++) {
        const name_entry &e = r->table->entries[i];
        if (e.name && e.name != deleted && e.value) live.push_back(&e);
    }
    return live;
}

// A directory database as dumped: the names of its name table, then its
// path and the text of its attached object.
s_object *directory_for_dump(const db_record *r, evaluator_record *ev) {
    std::vector<const name_entry *> names = live_entries(r);
    long n = static_cast<long>(names.size());
    // With three names the vector has five strings: the names at 0 to 2, the path at 3 and the
    // attached text at 4.
    s_object *v = alcvec(S_MODE_CHAR, n + 2, ev);
    for (long i = 0; i < n; i++) v->value.String[i] = c_s_cpy(names[static_cast<size_t>(i)]->name->value.Char, ev);
    // The attached text is the first string of a character object; with any other object, or an
    // empty string vector, the path stands in for it.
    const char *attached = r->attached && r->attached->mode == S_MODE_CHAR && r->attached->length > 0 &&
                                   r->attached->value.String[0]
                               ? r->attached->value.String[0]
                               : r->path;
    v->value.String[n] = c_s_cpy(r->path ? r->path : "", ev);
    v->value.String[n + 1] = c_s_cpy(attached ? attached : "", ev);
    return v;
}

// A table database as dumped: its objects as a list tagged by their names.
s_object *table_for_dump(const db_record *r, evaluator_record *ev) {
    std::vector<const name_entry *> live;
    // Placeholder entries are dropped as well, so the list can be shorter than the live entries of
    // the table.
    for (const name_entry *e : live_entries(r))
        if (!is_placeholder(reinterpret_cast<void *>(e->value))) live.push_back(e);
    s_object *list = alcvec(S_MODE_LIST, static_cast<long>(live.size()), ev);
    for (size_t i = 0; i < live.size(); i++) {
        s_object *copy = copy_data(reinterpret_cast<s_object *>(live[i]->value), nullptr, ev);
        // The tag is put on the copy, which leaves the name of the object in the database as it
        // was.
        copy->name = live[i]->name->value.Char;
        list->value.tree[i] = copy;
    }
    return list;
}

}  // namespace

int reload_requested() { return s_switches.reload_requested; }

void set_reload_deferred(bool on) { session_st().reload_waiting = on; }
bool reload_deferred() { return session_st().reload_waiting; }
void set_reload_arguments(std::vector<std::string> extra) { session_st().extra_arguments = std::move(extra); }

void cancel_reload(const char *why, evaluator_record *) {
    s_switches.reload_requested = 0;
    S_newio_fprintf(S_newio_stderr, "not done: %s\n", why);
    S_newio_fflush(S_newio_stderr);
}

s_object *reload_object_kept(int which) {
    return which >= 0 && which < RELOAD_COUNT ? session_st().reload_kept[which] : nullptr;
}

void reload_dataCleanup() {
    // The pointers are forgotten here and in the database layer together, since what
    // reload_data_from hands to that layer refers to these same objects.
    for (s_object *&o : session_st().reload_kept) o = nullptr;
    set_db_reload_info(nullptr);
}

// ---- writing ----

s_object *tasks_for_dump(evaluator_record *ev) {
    long r = reader_count();
    long m = monitor_count();
    s_object *result = alcvec(S_MODE_LIST, 3, ev);
    // Slot 0 holds the number of readers, then come the reader tags, then the due times of the
    // monitors. With two readers and one monitor the four numbers are 2, tag, tag, due. The
    // functions and ends have no leading slot, so the monitor's call is element 2 there.
    s_object *numbers = alcvec(S_MODE_DOUBLE, 1 + r + m, ev);
    s_object *functions = alcvec(S_MODE_LIST, r + m, ev);
    s_object *ends = alcvec(S_MODE_LIST, r + m, ev);
    numbers->value.Double[0] = static_cast<double>(r);
    for (long i = 0; i < r; i++) {
        s_object *index = alcvec(S_MODE_INT, 1, ev);
        // get_s_reader counts readers from 1, reader_end below from 0.
        index->value.Long[0] = static_cast<int32_t>(i + 1);
        s_object *info = get_s_reader(index);  // tag, connection, function
        numbers->value.Double[1 + i] =
            info->value.tree[0] && info->value.tree[0]->mode == S_MODE_INT
                ? info->value.tree[0]->value.Long[0]
                : 0;
        s_object *f = info->value.tree[2];
        // S_void marks an absent function or end in the lists; reload_tasks turns it back into
        // null.
        functions->value.tree[i] = f && f != blt_in_NULL ? f : S_void;
        s_object *end = reader_end(i);
        ends->value.tree[i] = end ? end : S_void;
    }
    for (long j = 0; j < m; j++) {
        long due = 0;
        s_object *call = nullptr, *end = nullptr;
        monitor_for_dump(j, &due, &call, &end);
        // The due time is on the monotonic clock, which runs on through an exec, so it is saved
        // without conversion.
        numbers->value.Double[1 + r + j] = static_cast<double>(due);
        functions->value.tree[r + j] = call ? call : S_void;
        ends->value.tree[r + j] = end ? end : S_void;
    }
    result->value.tree[0] = numbers;
    result->value.tree[1] = functions;
    result->value.tree[2] = ends;
    return result;
}

void write_reload_objects(evaluator_record *ev) {
    s_object *codes = perm_frames_for_dump(5, ev);
    // The first five codes are a header; after them comes one code per storage frame, which gives
    // n for the ids, names and objects.
    long n = codes->length - 5;
    s_object *ids = int_vector(2 * n, ev);
    s_object *names = alcvec(S_MODE_CHAR, n + 1, ev);
    s_object *objects = alcvec(S_MODE_LIST, n, ev);
    std::vector<char> cwd(4096);
    // The current directory takes element 0, so the name for frame -k stands at k + 1.
    names->value.String[0] = c_s_cpy(QvGetcwd(cwd.data(), cwd.size()) ? cwd.data() : ".", ev);
    for (long k = 0; k < n; k++) {
        long d = 0;
        db_record *r = k >= 3 ? db_of_frame(k, &d) : nullptr;  // frames 0, -1, -2 hold no database
        names->value.String[k + 1] = c_s_cpy(r && r->name ? r->name : "", ev);
        objects->value.tree[k] = blt_in_NULL;
        if (!r) continue;
        if (r->frame != -k)
            s_error(ev, "internal error: database \"%s\" has invalid storage frame (%ld)",
                    r->name ? r->name : "<unknown>", r->frame);
        // Packs three values into one code: kind 2, purpose 1 and index 3 give 2 + 6 * (1 + 24 +
        // 16) = 248. Taking it apart (248 % 6 = 2, 248 / 6 = 41, 41 - 16 = 25, 25 % 8 = 1, 25 / 8
        // = 3) needs a kind of 0 to 5 and a purpose of 0 to 7. Frames without a database keep the
        // code from perm_frames_for_dump.
        codes->value.Long[5 + k] = static_cast<int32_t>(r->kind + 6 * (r->purpose + 8 * d + 16));
        ids->value.Long[2 * k] = r->identity[0];
        ids->value.Long[2 * k + 1] = r->identity[1];
        if (r->kind == DB_DIRECTORY) {
            objects->value.tree[k] = directory_for_dump(r, ev);
        } else if (r->kind == DB_TABLE) {
            objects->value.tree[k] = table_for_dump(r, ev);
        } else if (r->attached) {
            objects->value.tree[k] = r->attached;
        }
    }
    long c = ev->n_search;
    // Pairs of data and meta index: the session's own pair first, then one pair for each place in
    // the search list. Three places give 8 integers, and reload_data_from gets the count back as 8
    // / 2 - 1 = 3.
    s_object *index = int_vector(2 * (c + 1), ev);
    index->value.Long[0] = static_cast<int32_t>(ev->session_db);
    index->value.Long[1] = static_cast<int32_t>(ev->session_meta_db);
    for (long i = 0; i < c; i++) {
        index->value.Long[2 + 2 * i] = ev->db_index ? static_cast<int32_t>(ev->db_index[i]) : 0;
        index->value.Long[3 + 2 * i] = ev->meta_db_index ? static_cast<int32_t>(ev->meta_db_index[i]) : 0;
    }
    // The objects carry no label that the reader checks, so this order must match the RELOAD_
    // indexes with which reload_data_from takes them by position.
    s_object *all[RELOAD_COUNT] = {codes, ids, names, objects, index, connections_for_dump(ev),
                                   sinks_for_dump(ev), tasks_for_dump(ev)};
    // A part that cannot be written is the object its message names.
    const char *parts[RELOAD_COUNT] = {"codes",          "database ids", "names", "database objects",
                                       "database index", "connections",  "sinks", "tasks"};
    for (int i = 0; i < RELOAD_COUNT; i++) {
        scoped_value<const char *> named(db_object_name(), parts[i]);
        put_object_header(all[i], DB_DUMMY_PATH, ev);
    }
}

namespace {

void close_db_maps(evaluator_record *ev) {
    for (long i = 1; i < ev->n_search; i++) {
        db_record *r = ev->db_index ? db_at(ev->db_index[i]) : nullptr;
        (void)r;  // object maps of directory databases are closed with the files
    }
}

}  // namespace

std::string reload_file_path(evaluator_record *) {
    char name[32];
    // The process id, say 4711 for "__D4711", keeps sessions that share a directory apart. The
    // directory is that of database 0 when it is a directory database with a path, else the
    // current one.
    std::snprintf(name, sizeof name, "__D%d", static_cast<int>(QvGetpid()));
    db_record *first = db_at(0);
    std::string dir = first && first->kind == DB_DIRECTORY && first->path ? first->path : ".";
    return dir + "/" + name;
}

namespace {

// The new process reads standard input on from the descriptor: whatever
// this one has read ahead and not used must go back to it, or stay here.
bool standard_input_resumable(evaluator_record *ev) {
    s_connection *in = ev->stdin_connection;
    // Asked before the stream's read-ahead is given back, so a reload refused on this ground
    // leaves the stream untouched.
    if (in && in->back_count > 0) return false;
    return S_newio_give_back_read_ahead(S_newio_stdin);
}

}  // namespace

void dump_and_reload(evaluator_record *ev) {
    // Tested before the file is made or a data frame detached, so a refusal here has nothing to
    // undo.
    if (!standard_input_resumable(ev)) {
        cancel_reload("unread standard input would be lost", ev);
        return;
    }
    std::string path = reload_file_path(ev);
    // A file that cannot be written (the disk full) is no reason to stop
    // the session: the reload is not done, and the request goes (at the
    // end of each task it would fail again).
    auto not_written = [&](const std::string &why) {
        std::string text = "the reload file \"" + path + "\" can't be written (" + why + ")";
        cancel_reload(text.c_str(), ev);
    };
    // A new file: never an existing one or one behind a symbolic link.
    int fd = QvOpen(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    if (fd < 0) {
        not_written(s_strerror(errno));
        return;
    }
    // The descriptor has served to make the new file; the database layer opens it again by name to
    // write.
    QvClose(fd);
    if (!open_db_file(path.c_str(), "wb", ev)) {
        // Kept aside because the unlink may change errno before the message is built.
        int error = errno;
        QvUnlink(path.c_str());
        not_written(s_strerror(error));
        return;
    }
    // Until the file is whole the session is left as it was on the way
    // out: the file goes and the data frames are attached again.
    std::vector<detached_data_frame> detached;
    // Tells put_back whether the database file still needs closing: a failure can also come after
    // the close, when the options are removed.
    bool file_open = true;
    auto put_back = [&] {
        if (file_open) {
            // Closing may write out what is left and fail again, for instance on a full disk.
            // Without this catch the second failure would leave put_back before the file is
            // removed and the data frames are attached.
            try {
                close_db_file(ev);
            } catch (...) {
                // The failure that stopped the writing is the one reported.
            }
        }
        QvUnlink(path.c_str());
        reattach_data_frames(detached, ev);
    };
    try {
        // Inside the try, with the list handed over, so that put_back has the list at hand if a
        // later step fails.
        detach_data_frame(ev, &detached);
        write_reload_objects(ev);
        close_db_file(ev);
        // From here a failure makes put_back skip the close but still remove the file and attach
        // the data frames.
        file_open = false;
        // The new process reads its options afresh.
        if (db_at(ev->session_db)) do_rm(make_name(".Options", ev), ev->session_db, 1, ev);
    } catch (const s_raised_error &e) {
        // Runs before the kinds are told apart, so each way out of this handler finds the session
        // restored.
        put_back();
        // An error, or a warning turned into one, ends here: the reload is cancelled with its
        // message and the session goes on.
        if (e.kind == s_raised_error::error || e.kind == s_raised_error::converted_warning) {
            not_written(e.message);
            return;
        }
        // An end or an interrupt goes on as itself, without the reload: the
        // close of the task it stops would otherwise start it again at once.
        if (e.kind == s_raised_error::signal) cancel_reload("interrupted", ev);
        else s_switches.reload_requested = 0;
        throw;
    } catch (...) {
        put_back();
        throw;
    }
    // The file is whole now. What follows is not undone: if the exec fails, the session ends.
    close_db_maps(ev);
    audit_close();
    if (ev->error_message_stream && ev->error_message_stream != S_newio_stderr) {
        S_newio_fclose(ev->error_message_stream);
        // Reset so that a later message, such as the one for a failed exec, does not go to the
        // closed stream.
        ev->error_message_stream = S_newio_stderr;
    }
    connections_keep_over_exec(ev);
    // A successful exec replaces the process without running exit handlers, so output still in
    // these buffers would be lost. The last flush covers the C library's own streams.
    S_newio_fflush(S_newio_stdout);
    S_newio_fflush(S_newio_stderr);
    std::fflush(nullptr);
    const char *program = program_name() ? program_name() : "Kelb";
    // The arguments point into name, path and the stored strings, which must stay unchanged until
    // the exec. The new process sees, for example, Kelb -r ./__D4711 and then the extra arguments.
    std::string name = program;
    std::vector<char *> argv = {name.data(), const_cast<char *>("-r"), path.data()};
    for (std::string &a : session_st().extra_arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    QvExecv("/proc/self/exe", argv.data());
    // Reached when the exec has failed, since a successful one does not return. The file is
    // removed because no new process will read it.
    char text[512];
    std::snprintf(text, sizeof text, "internal error: failed to reload \"%s\"", program);
    QvUnlink(path.c_str());
    S_terminate(text);
}

// ---- reading ----

namespace {

// The format must hold exactly one %s, for the path. The callers chain with "ok &&", so the first
// failed test leaves its message and the later ones are not evaluated.
bool check(bool ok, const char *format, const char *path) {
    if (ok) return true;
    char text[512];
    std::snprintf(text, sizeof text, format, path);
    session_st().reload_failed = text;
    return false;
}

}  // namespace

const char *reload_data_from(const char *path, evaluator_record *ev) {
    session_state &st = session_st();
    st.reload_failed.clear();
    // Null means success. Otherwise the result points into the session state's reload_failed, and
    // holds until that string changes.
    if (!open_db_file(path, "rb", ev)) {
        char text[600];
        std::snprintf(text, sizeof text, "S invoked with a reload file, \"%s\", that can't be read: %s",
                      path, s_strerror(errno));
        st.reload_failed = text;
        return st.reload_failed.c_str();
    }
    s_object *got[RELOAD_COUNT] = {};
    {
        // Everything is kept for the later start-up steps.
        scoped_alloc_frame constants(-2, ev);
        for (int i = 0; i < RELOAD_COUNT; i++) got[i] = read_from_file(ev);
    }
    // Removed whether or not the contents pass the checks below, so a reload file is read once.
    QvUnlink(path);
    close_db_file(ev);
    s_object *c = got[RELOAD_CODES];
    // Five header codes and at least one frame make six. The other lengths follow from n: 12 codes
    // give n = 7, hence 14 ids, 8 names and 7 objects.
    bool ok = check(c && c->mode == S_MODE_INT && c->length >= 6,
                    "internal error: bad codes object on reload file \"%s\"", path);
    long n = ok ? c->length - 5 : 0;
    ok = ok && check(got[1] && got[1]->mode == S_MODE_INT && got[1]->length == 2 * n,
                     "internal error: bad database id object on reload file \"%s\"", path);
    ok = ok && check(got[2] && got[2]->mode == S_MODE_CHAR && got[2]->length == n + 1,
                     "internal error: bad names object on reload file \"%s\"", path);
    ok = ok && check(got[3] && got[3]->mode == S_MODE_LIST && got[3]->length == n,
                     "internal error: bad databse objects on reload file \"%s\"", path);
    ok = ok && check(got[4] && got[4]->mode == S_MODE_INT && got[4]->length % 2 == 0 && got[4]->length >= 2,
                     "internal error: bad stored database index on reload file \"%s\"", path);
    ok = ok && check(got[5] && got[5]->mode == S_MODE_LIST,
                     "internal error: bad dump of connection objects on reload file \"%s\"", path);
    ok = ok && check(got[6] && got[6]->mode == S_MODE_LIST,
                     "internal error: bad dump of sink files list on reload file \"%s\"", path);
    ok = ok && check(got[7] && got[7]->mode == S_MODE_LIST,
                     "internal error: bad dump of task files list on reload file \"%s\"", path);
    if (!ok) return st.reload_failed.c_str();
    // Stored after the last check, so a bad file leaves nothing of itself for the later reload
    // steps.
    for (int i = 0; i < RELOAD_COUNT; i++) st.reload_kept[i] = got[i];
    // The database layer rebuilds the databases and the search list from these.
    db_reload_info info = {got[RELOAD_CODES], got[RELOAD_DB_IDS],     got[RELOAD_NAMES],
                           got[RELOAD_DB_OBJECTS], got[RELOAD_DB_INDEX], got[RELOAD_DB_INDEX]->length / 2 - 1};
    set_db_reload_info(&info);
    return nullptr;
}

void reload_data(evaluator_record *ev) {
    // A session can't start from part of its state, so a message of any kind ends the process.
    const char *message = reload_data_from(session_st().command_line.reload_file.c_str(), ev);
    if (message) S_terminate(message);
}

void reload_connections(evaluator_record *ev) {
    s_object *connections = session_st().reload_kept[RELOAD_CONNECTIONS];
    // Calls the three-argument overload, not itself. The kept object is null when no reload file
    // was read, and then nothing is done.
    if (connections) reload_connections(connections, nullptr, ev);
}

void reload_sinks(evaluator_record *ev) {
    s_object *sinks = session_st().reload_kept[RELOAD_SINKS];
    if (sinks) reload_sinks(sinks, ev);
}

void reload_tasks(evaluator_record *ev) {
    s_object *tasks = session_st().reload_kept[RELOAD_TASKS];
    if (!tasks) return;
    // The functions and ends are not checked here; the loops below test them for null and for
    // length before each use.
    if (tasks->mode != S_MODE_LIST || tasks->length != 3 || !tasks->value.tree[0] ||
        tasks->value.tree[0]->mode != S_MODE_DOUBLE || tasks->value.tree[0]->length < 1)
        S_terminate("internal error: invalid dumped object for reloading tasks");
    set_perm_ref(tasks, cons_frame, ev);
    s_object *numbers = tasks->value.tree[0];
    s_object *functions = tasks->value.tree[1];
    s_object *ends = tasks->value.tree[2];
    long length = numbers->length;
    // The count is stored as a double, so half is added to round it before the cast cuts off the
    // fraction. It can be at most length - 1, as slot 0 is the count itself.
    long r = static_cast<long>(numbers->value.Double[0] + 0.5);
    if (r < 0 || r > length - 1) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "internal error: invalid dumped number of readers (%ld) should be 0 to %ld", r,
                      length - 1);
        S_terminate(text);
    }
    for (long i = 0; i < r; i++) {
        int32_t tag = static_cast<int32_t>(numbers->value.Double[1 + i] + 0.01);
        // The probe carries just the tag. Its descriptors are set to -1 because the zeroes of the
        // initializer would name descriptor 0, standard input. The lookup must find a live
        // connection, so reload_connections has to run before this function.
        s_connection probe{};
        probe.read_tag = tag;
        probe.read_fd = probe.write_fd = -1;
        s_connection *live = tag > 0 ? lookup_connection(&probe, ev) : nullptr;
        if (!live) {
            char text[96];
            std::snprintf(text, sizeof text, "internal error: bad connection for reloading %d-th reader",
                          static_cast<int>(i + 1));
            S_terminate(text);
        }
        if (is_task_reader(tag)) continue;  // standard input is registered afresh
        s_object *f = functions && i < functions->length ? functions->value.tree[i] : nullptr;
        s_object *e = ends && i < ends->length ? ends->value.tree[i] : nullptr;
        if (f == S_void || (f && f->mode == S_MODE_MISSING)) f = nullptr;
        if (e == S_void || (e && e->mode == S_MODE_MISSING)) e = nullptr;
        // The object passed to the reader's function is made anew from the live connection, as the
        // dump holds the tag and no such argument.
        s_object *argument = connection_to_object(live, ev);
        set_perm_ref(argument, cons_frame, ev);
        set_reader(live, f, e, argument, ev);
    }
    // The monitors follow the readers, in due order.
    for (long j = 1 + r; j < length; j++) {
        // The lists lack the leading count, so they run one behind the numbers: with r = 2 and
        // length = 4, the monitor at j = 3 has its call at k = 2.
        long k = j - 1;
        s_object *call = functions && k < functions->length ? functions->value.tree[k] : nullptr;
        s_object *e = ends && k < ends->length ? ends->value.tree[k] : nullptr;
        // A reader may lack a function, but a monitor without a call has nothing to run, so that
        // ends start-up. Its end expression may be absent.
        if (!call || call == S_void || call->mode != TOK_CALL)
            S_terminate("internal error: invalid dumped monitor for reloading tasks");
        if (e == S_void || (e && e->mode == S_MODE_MISSING)) e = nullptr;
        reload_monitor(static_cast<long>(numbers->value.Double[j]), call, e, ev);
    }
}
