// The __Objects index of a directory database: mapping it at attach time,
// looking names up in the mapped slots, marking an entry removed (in the
// private map and in the file), listing its names, reading its images, and
// writing a new index from a boot dump.
//
// The mapped file is data from outside: every slot, entry and image offset
// is checked against the file's size before it is followed.
#include "db/objects_index.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "classes/classes.h"
#include "core/core.h"
#include "db/db_state.h"
#include "db/dbtable.h"
#include "db/durable.h"
#include "db/search.h"
#include "db/object_reader.h"
#include "db/store_format.h"
#include "io/io.h"
#include "language/language.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace {

// Copies four bytes with memcpy and makes no bounds check of its own. Callers therefore run
// entry_name on the entry first and go on only when it is not null, which proves that both words
// before the name lie inside the file.
int32_t word_at(const objects_map *index, long offset) {
    int32_t w;
    std::memcpy(&w, index->base + offset, 4);
    return w;
}

// The entry at a slot's offset, checked: its name, or null when the entry
// does not lie inside the file.
const char *entry_name(const objects_map *index, long entry) {
    // An entry needs its two words and at least one byte for the NUL, hence the 9. In a file of
    // 100 bytes the bound is 91, so the last multiple of 4 accepted is 88, whose name starts at
    // 96.
    if (entry < 0 || entry % 4 || entry > index->file_size - 9) return nullptr;
    const char *name = index->base + entry + 8;
    // The search for the NUL stops at the end of the file, so a name that passes can be handed to
    // strcmp without running off the map.
    if (!std::memchr(name, '\0', static_cast<size_t>(index->file_size - entry - 8))) return nullptr;
    return name;
}

// Lookup and writer must step alike, or an entry placed by one would be missed by the other. For
// odd n the step n/2 shares no factor with n, so n probes reach each slot once: with n = 11 and
// step 5, starting at 0, the order is 0, 5, 10, 4, 9, 3, 8, 2, 7, 1, 6. The minimum of 1 keeps a
// one-slot table from a step of 0.
int32_t probe_step(int32_t n) { return n / 2 > 0 ? n / 2 : 1; }

}  // namespace

// Null restores the default: write_objects_index and boot_objects both fall back to
// dget_one_object when no source is set.
void set_objects_source(objects_source s) { db_st().objects_source = s; }

// Holds the path from the start of db_objects_map until the mapping succeeds, so after an error it
// names the file that failed; it is empty after a success.
const std::string &objects_map_failure() { return db_st().failed_map; }

// ---- mapping ---------------------------------------------------------------------------

void db_objects_map(db_record *record, const char *path, evaluator_record *ev) {
    db_st().failed_map = path;
    const char *dbname = record->name && *record->name ? record->name : "<unnamed>";
    object_reader in(nullptr, ev);
    if (!in.open(path, "rb")) s_error(ev, "can't open database \"%s\", file \"%s\": %s", dbname, path, std::strerror(errno));
    S_newio_stream *stream = in.stream;
    long size = in.file_size;
    // Also refuses a file whose size is unknown, since file_size is then -1.
    if (size < 32) damaged_object_file(in, object_damage::header, "Not an S object", ev);
    long frame = record->frame < 0 ? record->frame : ev->alloc_frame;
    s_mmap *map;
    {
        // The map is allocated under the database's frame, as the view is further down; the header
        // vector made between the two is needed only during this call and stays out of that frame.
        scoped_alloc_frame in_db(frame, ev);
        // Protection 3 is read and write, 1 is read only. The mapping is private, so marking an
        // entry removed changes this process's pages and not the file; the write bit (2) is tested
        // again before a removal is made.
        int32_t protection = QvAccess(path, 2) == 0 ? 3 : 1;
        map = alloc_mmap(static_cast<size_t>(size), protection, S_MAP_PRIVATE, stream, S_newio_fileno(stream), 0,
                         path, ev);
    }
    map->refCount = -1;
    in.map = map;
    in.offset = 0;
    s_object *header = New_vector(ev);
    header->frame = nullptr;
    if (const char *message = read_header(in, header, ev)) damaged_object_file(in, object_damage::header, message, ev);
    // The slots, the count and the entry words are used directly as native integers from the map,
    // with no swapping step, so an index in the other byte order cannot be served.
    if (in.swap) damaged_object_file(in, object_damage::byte_order, nullptr, ev);
    long pos = in.tell();
    // The slot vector's data begins at the next multiple of 4, which the int32_t pointer below
    // also needs: a header ending at 30 gives 32, one ending at 32 stays.
    if (pos % 4) pos += 4 - pos % 4;
    // Element 0 is the count, so at least one element is needed, and slots are 32-bit words, so
    // long_size must be 4. The length is compared with the room left in the file by division: with
    // size 1000 and pos 40, at most 240 elements are accepted.
    if (header->mode != S_MODE_INT || header->length < 1 || in.long_size != 4 ||
        static_cast<long>(header->length) > (size - pos) / 4)
        damaged_object_file(in, object_damage::header, "Not an S object", ev);
    scoped_alloc_frame in_db(frame, ev);
    auto *view = static_cast<objects_map *>(S_alloc(1, sizeof(objects_map), ev));
    view->base = map->address;
    view->count = reinterpret_cast<int32_t *>(map->address + pos);
    view->slots = view->count + 1;
    view->n_slots = header->length - 1;
    view->map = map;
    view->count_offset = pos;
    view->file_size = size;
    view->path = map->path;
    // Set after the last check, so a refused file leaves the record's objects pointer as it was.
    record->objects = view;
    // The map keeps the stream; it outlives the reader.
    in.keep_map = true;
    in.close();
    db_st().failed_map.clear();
}

// Returns the offset of the object's image, or 0 when the name is absent, removed, or has an image
// offset outside the file. slot_out is filled as soon as the name matches, even if the result is
// then 0, so go by the result and not by the slot.
long object_lookup(const char *name, int32_t hash, objects_map *index, int32_t *slot_out) {
    if (!index || !index->base || index->n_slots <= 0) return 0;
    int32_t n = index->n_slots;
    int32_t slot = name_slot_start(hash, n);
    int32_t step = probe_step(n);
    // The bound matters for a full table, which has no zero slot to end the search.
    for (int32_t probes = 0; probes < n; probes++) {
        int32_t entry = index->slots[slot];
        // A zero slot ends the probe chain. Removal clears the image offset inside the entry and
        // leaves the slot alone; clearing the slot would cut off names that were placed further
        // along the same chain.
        if (entry == 0) return 0;
        const char *entry_text = entry_name(index, entry);
        // The test of entry_text must come first, because word_at relies on it. A damaged entry is
        // passed over and probing goes on.
        if (entry_text && word_at(index, entry + 4) == hash && std::strcmp(entry_text, name) == 0) {
            if (slot_out) *slot_out = slot;
            long offset = word_at(index, entry);
            return offset > 0 && offset < index->file_size ? offset : 0;
        }
        // The sum is formed as a long because slot plus step can exceed the int32_t range in a
        // very large table.
        slot = static_cast<int32_t>((static_cast<long>(slot) + step) % n);
    }
    return 0;
}

namespace {


// Removals already made in the maps by an open batch but not yet in the files, grouped by index.
// The list is shared by the routines below: db_rm_from_map fills it, flush takes it over, and the
// batch's destructor undoes what is left.
std::vector<pending_removals> &waiting_removals() { return db_st().waiting_removals; }

// The index file opened for the writes of removals, under the lock of its
// directory; an error when it cannot be written.
struct removal_file {
    // Declared before fd, so the lock is taken before the file is opened and released after the
    // destructor body has closed it.
    dir_lock lock;
    int fd;
    removal_file(objects_map *index, evaluator_record *ev)
        : lock(durable_dirname(index->path)), fd(QvOpenAs(index->path, qv_open::update)) {
        if (fd >= 0 && (index->map->protection & 2)) return;
        // The destructor does not run for an object whose constructor throws, so the descriptor is
        // closed here by hand.
        if (fd >= 0) durable_close(fd);
        s_error(ev, "can't write on \"%s\" to remove objects; not removed", index->path);
    }
    ~removal_file() { durable_close(fd); }
    removal_file(const removal_file &) = delete;
    removal_file &operator=(const removal_file &) = delete;
    // Zeroes the entries and writes the live count, flushed.  A write that
    // fails puts the entries' words back as far as it can: the objects stay.
    void write(objects_map *index, const std::vector<removed_entry> &entries, int32_t count, evaluator_record *ev) {
        int32_t zero = 0;
        const char *failed = nullptr;
        for (const removed_entry &e : entries)
            if (!failed && !durable_pwrite_all(fd, &zero, 4, e.offset)) failed = "marking object removed in __Objects";
        if (!failed && !durable_pwrite_all(fd, &count, 4, index->count_offset))
            failed = "decrementing no. of entries in __Objects";
        if (failed) {
            // Saved first, because the writes that restore the entries may change errno before the
            // message is made.
            int error = errno;
            for (const removed_entry &e : entries) (void)durable_pwrite_all(fd, &e.word, 4, e.offset);
            s_error(ev, "can't write on \"%s\" (%s: %s); not removed", index->path, failed, std::strerror(error));
        }
        durable_sync(fd);
    }
};

// Changes the map only. The map must be writable and the entry still live, since each call lowers
// the count by one.
void mark_removed(objects_map *index, long entry) {
    int32_t zero = 0;
    std::memcpy(index->base + entry, &zero, 4);
    (*index->count)--;
}

// The removals whose file writes were not made: the objects are there again.
void unmark_removed(std::vector<pending_removals> &removals) {
    for (pending_removals &p : removals)
        for (const removed_entry &e : p.entries) {
            // The exact reverse of mark_removed: the saved image offset goes back and the count
            // rises by one per entry.
            std::memcpy(p.index->base + e.offset, &e.word, 4);
            (*p.index->count)++;
        }
    removals.clear();
}

}  // namespace

// The slot is the one object_lookup reported. Outside a batch the file is written before the map;
// inside one the map changes at once, so lookups stop finding the object, and the file waits for
// flush.
void db_rm_from_map(const char *name, objects_map *index, int32_t slot, evaluator_record *ev) {
    if (!index || !index->map || !index->base || slot < 0 || slot >= index->n_slots)
        s_error(ev, "internal error: invalid database map for removal of \"%s\"", name);
    long entry = index->slots[slot];
    // Entries lie behind the slot vector, so an offset smaller than the number of slots cannot be
    // one. This also catches an empty slot, whose value is 0.
    if (entry < index->n_slots || !entry_name(index, entry))
        s_error(ev, "internal error: __Objects table entry too small (%ld)", entry);
    removed_entry removed{entry, word_at(index, entry)};
    if (!db_st().batch_open) {
        // The file first: the map says removed only what the file does.
        removal_file(index, ev).write(index, {removed}, *index->count - 1, ev);
        mark_removed(index, entry);
        return;
    }
    // The index file is not opened until flush, so permission is checked now; storing into a map
    // without write protection would fault.
    if (!(index->map->protection & 2))
        s_error(ev, "can't write on \"%s\" to remove objects; not removed", index->path);
    mark_removed(index, entry);
    auto &waiting = waiting_removals();
    auto same = std::find_if(waiting.begin(), waiting.end(),
                             [index](const pending_removals &p) { return p.index == index; });
    if (same == waiting.end()) {
        waiting.push_back({index, {}});
        // push_back may move the vector's elements, so the iterator is taken afresh.
        same = waiting.end() - 1;
    }
    same->entries.push_back(removed);
}

// Only the outermost batch sets open_. A nested one leaves the flag to it, and its own flush and
// destructor then do nothing.
objects_index_batch::objects_index_batch() {
    if (db_st().batch_open) return;
    db_st().batch_open = open_ = true;
}

objects_index_batch::~objects_index_batch() {
    if (!open_) return;
    // A batch not flushed (its commit failed) removed nothing.
    unmark_removed(waiting_removals());
    db_st().batch_open = false;
}

void objects_index_batch::flush(evaluator_record *ev) {
    if (!open_) return;
    std::vector<pending_removals> waiting;
    // The list is taken out of the shared state, so if a write fails the destructor finds nothing
    // there and does not undo the same removals a second time.
    waiting.swap(waiting_removals());
    while (!waiting.empty()) {
        pending_removals &p = waiting.front();
        try {
            removal_file(p.index, ev).write(p.index, p.entries, *p.index->count, ev);
        } catch (...) {
            // Restores the index that failed and those still behind it. Indexes written earlier
            // have left the list and stay removed.
            unmark_removed(waiting);
            throw;
        }
        waiting.erase(waiting.begin());
    }
}

bool objects_index_batch::open_here() { return db_st().batch_open; }

// Looks in the database's in-memory table and not in its mapped index. For a placeholder the
// result is 1 but value_out is left untouched, so a caller should set it beforehand.
int db_hash(long db_index, s_object *name, s_object **value_out, evaluator_record *ev) {
    if (db_index < -1 || db_index >= db_slot_count()) s_error(ev, "Invalid index, %ld, for database", db_index);
    db_record *r = db_at(db_index);
    if (!r || !r->table) return 0;
    long value = name_lookup(name, r->table, nullptr);
    if (!value) return 0;
    if (value_out && !is_placeholder(reinterpret_cast<void *>(value)))
        *value_out = reinterpret_cast<s_object *>(value);
    return 1;
}

s_object *objects_map_names(db_record *record, evaluator_record *ev) {
    objects_map *index = record ? record->objects : nullptr;
    if (!index) return alcvec(S_MODE_CHAR, 0, ev);
    long expected = *index->count;
    std::vector<const char *> names;
    for (int32_t s = 0; s < index->n_slots; s++) {
        int32_t entry = index->slots[s];
        if (entry == 0) continue;
        const char *text = entry_name(index, entry);
        if (text && word_at(index, entry) > 0) names.push_back(text);
    }
    // A wrong count is only warned about; the result holds the names actually found, in slot
    // order.
    if (static_cast<long>(names.size()) != expected)
        s_warning(ev, "inconsistent objects table for database %s: expected %ld entries in data table, found %ld",
                  record->name ? record->name : "<unnamed>", expected, static_cast<long>(names.size()));
    s_object *v = alcvec(S_MODE_CHAR, static_cast<long>(names.size()), ev);
    // The strings point into the map and are not copies, so the vector is valid only while the map
    // is.
    for (size_t i = 0; i < names.size(); i++) v->value.String[i] = const_cast<char *>(names[i]);
    return v;
}

// Here entry is the offset of an image, such as object_lookup returns, not of a slot's entry. With
// what at 1 or more the whole object is read, otherwise just its header.
s_object *read_from_map(objects_map *index, long entry, long what, evaluator_record *ev) {
    object_reader in(nullptr, ev);
    if (!index || entry <= 0 || entry >= index->file_size) {
        in.path = index ? index->path : "__Objects";
        damaged_object_file(in, object_damage::header, "Not an S object", ev);
    }
    in.use_map(index->map, entry);
    // The map belongs to the index and must outlive this reader.
    in.keep_map = true;
    if (what >= 1) {
        s_object *object = read_from_file(in, ev);
        if (object->Class == s_COMMON_class() && ev->options && ev->options->verify >= 0)
            verify_object_or_unclass(object, 2, ev);
        return object;
    }
    s_object *object = New_vector(ev);
    object->frame = nullptr;
    if (const char *message = read_header(in, object, ev)) damaged_object_file(in, object_damage::header, message, ev);
    return object;
}

// ---- writing an index --------------------------------------------------------------------------

s_object *write_objects_index(s_object *names, s_object *aliases, const char *path, long, long,
                              evaluator_record *ev) {
    objects_source next = db_st().objects_source ? db_st().objects_source : dget_one_object;
    names = coevec(names, S_MODE_CHAR, 0, 0, ev);
    // Aliases are the names to be looked up, names the objects in the dump. Names a, a with
    // aliases a, b give one image reached through two entries.
    aliases = aliases ? coevec(aliases, S_MODE_CHAR, 0, 0, ev) : names;
    if (aliases->length != names->length) {
        s_warning(ev, "unequal number of names (%ld) and aliases (%ld); will ignore aliases",
                  static_cast<long>(names->length), static_cast<long>(aliases->length));
        aliases = names;
    }
    long n = names->length;
    int32_t n_slots = name_table_alloc(n, 2.5, ev->alloc_frame, ev)->size;

    std::string dir = durable_dirname(path);
    dir_lock lock(dir);
    std::string prefix = durable_temp_prefix("o");
    std::string temp;
    // The temporary is made in the directory of path, so the rename at the end stays within one
    // file system.
    int fd = durable_create_temp(dir, prefix, &temp);
    if (fd < 0) s_error(ev, "can't open file \"%s\" for Objects structure", path);
    S_newio_stream *stream = S_newio_fdopen(fd, "w+b");
    // The guard does not exist yet, so this path closes and unlinks by itself.
    if (!stream) {
        durable_close(fd);
        QvUnlink(temp.c_str());
        s_error(ev, "can't open file \"%s\" for Objects structure", path);
    }
    set_open_file(stream);
    struct cleanup {
        evaluator_record *ev;
        S_newio_stream *stream;
        std::string temp;
        bool done = false;
        // Runs on success and on failure. Exceptions are swallowed because one leaving a
        // destructor during unwinding would end the process.
        ~cleanup() {
            try {
                ok_close(stream, 1, ev);
            } catch (...) {
            }
            if (!done) QvUnlink(temp.c_str());
        }
    } guard{ev, stream, temp};
    // The images are written into the stream as the innermost reader's.
    object_reader out("__Objects", ev);
    out.use_stream(stream, temp.c_str());

    // The slot vector, written again once the slots are known.
    s_object *vector = alcvec(S_MODE_INT, n_slots + 1, ev);
    vector->Class = s_integer_class() ? s_integer_class() : make_s_class("integer", 0, ev);
    scoped_value<const char *> named(db_object_name(), "__Objects");
    put_object_header(vector, DB_DUMMY_PATH, ev);
    long pos = S_newio_ftell(stream);
    int32_t *slots = vector->value.Long + 1;
    std::vector<const char *> slot_names(static_cast<size_t>(n_slots), nullptr);
    name_table *offsets = name_table_alloc(n, 2.5, ev->alloc_frame, ev);
    long live = 0;
    bool keep_objects = std::getenv("DONT_FREE_WHILE_BOOTING") != nullptr;
    bool debug = std::getenv("DEBUG_BOOTING") != nullptr;
    for (long i = 0; i < n; i++) {
        const char *alias = aliases->value.String[i];
        const char *name = names->value.String[i];
        s_object *interned = make_name(name, ev);
        long object_offset = name_lookup(interned, offsets, nullptr);
        s_object *object = nullptr;
        // The source is asked only at the first occurrence of a name, so the dump must hold the
        // objects in that order: for names a, b, a it is called twice and must give a, then b.
        if (!object_offset) {
            char *found = nullptr;
            object = next(&found, ev);
            if (!object || !found || std::strcmp(found, name) != 0)
                s_error(ev, "Error in symbolic dump for __Objects: expected name \"%s\", found \"%s\"", name,
                        found ? found : "");
        }
        int32_t hash = charmash(alias);
        int32_t slot = name_slot_start(hash, n_slots);
        // Stops at a free slot or at the same alias. A repeated alias takes over its slot, so the
        // later entry wins and live does not rise.
        for (int32_t probes = 0; probes < n_slots; probes++) {
            if (!slot_names[static_cast<size_t>(slot)] || std::strcmp(slot_names[static_cast<size_t>(slot)], alias) == 0)
                break;
            slot = static_cast<int32_t>((static_cast<long>(slot) + probe_step(n_slots)) % n_slots);
        }
        if (!slot_names[static_cast<size_t>(slot)]) live++;
        slot_names[static_cast<size_t>(slot)] = alias;
        long entry = pos;
        if (entry > INT32_MAX) s_error(ev, "Can't write object %s (%s): the image would pass %ld bytes", name,
                                      "value ptrs", static_cast<long>(INT32_MAX));
        slots[slot] = static_cast<int32_t>(entry);
        size_t alias_len = std::strlen(alias) + 1;
        // The first word stays 0 until the image offset is known. Alias "abc" at entry 400 takes 8
        // + 4 = 12 bytes, so a new image starts at 412 and 412 goes into that word.
        std::vector<unsigned char> bytes(8 + alias_len, 0);
        std::memcpy(bytes.data() + 4, &hash, 4);
        std::memcpy(bytes.data() + 8, alias, alias_len);
        pos = entry + static_cast<long>(bytes.size());
        if (object) {
            object_offset = pos;
            if (S_newio_fseek(stream, pos, SEEK_SET) != 0) s_error(ev, "seek failed on \"%s\"", "__Objects");
            db_object_name() = name;
            put_object_header(object, DB_DUMMY_PATH, ev);
            pos = S_newio_ftell(stream);
            if (debug) {
                int grown = 0;
                mem_size(&grown);
                S_newio_fprintf(S_newio_stdout, "Object %ld (%s) mem_size is %ld\n", i, name, static_cast<long>(grown));
            }
            if (!keep_objects) try_to_free(object, 1, ev->alloc_frame, ev);
            name_enter(interned, offsets, -1, object_offset, ev);
        }
        if (object_offset > INT32_MAX) s_error(ev, "Can't write object %s (%s): the image would pass %ld bytes", name,
                                               "value ptrs", static_cast<long>(INT32_MAX));
        int32_t word0 = static_cast<int32_t>(object_offset);
        std::memcpy(bytes.data(), &word0, 4);
        if (!durable_pwrite_all(fd, bytes.data(), bytes.size(), entry))
            s_error(ev, "Can't write object %s (%s)\n\tMaybe out of file space?", name, "name data");
        // The next entry must start at a multiple of 4, or entry_name would reject it: an image
        // ending at 1001 moves it to 1004.
        if (pos % 4) pos += 4 - pos % 4;
    }
    vector->value.Long[0] = static_cast<int32_t>(live);
    // The vector has the length it had on the first pass, so writing it again covers the same
    // bytes and does not reach the first entry.
    if (S_newio_fseek(stream, 0, SEEK_SET) != 0) s_error(ev, "seek failed on \"%s\"", "__Objects");
    db_object_name() = "__Objects";
    put_object_header(vector, DB_DUMMY_PATH, ev);
    // The order matters: data is flushed and synced before the rename, and a failure in either
    // skips the rename, so an index already at path stays in place.
    if (S_newio_fflush(stream) != 0 || !durable_sync(fd) || !durable_rename(temp, path))
        s_error(ev, "Can't write object %s (%s)\n\tMaybe out of file space?", "__Objects", "flushing data");
    guard.done = true;
    durable_sync_dir(dir);
    return names;
}

s_object *boot_objects(s_object *where, long purpose, evaluator_record *ev) {
    long db = database_position(where, 0, static_cast<int>(purpose), ev) - 1;
    db_record *r = db_at(db);
    if (!r) s_error(ev, "invalid database for where argument");
    if (r->objects || (r->table && r->table->count > 0)) {
        std::string text = std::string("Database \"") + (r->name ? r->name : "") +
                           "\" currently contains S objects: boot is only safe in a clean chapter";
        s_terminate(text.c_str());
    }
    objects_source next = db_st().objects_source ? db_st().objects_source : dget_one_object;
    char *name = nullptr;
    // The first object of the dump is the list of names. write_objects_index goes on with the same
    // source, so the objects themselves must follow it.
    s_object *list = next(&name, ev);
    // With no list, or an empty one, no index is written.
    if (!list || list->length < 1) return list;
    s_object *names = nullptr, *aliases = nullptr;
    if (list->mode == S_MODE_CHAR) {
        names = aliases = list;
    } else if (list->mode == S_MODE_LIST && list->length == 2 && list->value.tree[0]->mode == S_MODE_CHAR &&
               list->value.tree[1]->mode == S_MODE_CHAR) {
        names = list->value.tree[0];
        aliases = list->value.tree[1];
    } else {
        s_error(ev, "invalid boot list of objects: must either be a vector of names or list(names, aliases)");
    }
    std::string path = std::string(r->path) + "/__Objects";
    write_objects_index(names, aliases, path.c_str(), db, purpose, ev);
    return list;
}
