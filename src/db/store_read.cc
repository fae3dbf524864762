// Reading stored objects: headers and values of object images from the
// current database file (a stream or a memory map), in both byte orders,
// with 4- or 8-byte longs and in the versions 0 to 3, whole, as headers or
// as summaries; large atomic values may stay in the map.
//
// Every read is checked against what is left of the file and against a
// budget of the file's size for the image being read, so a damaged file
// (truncated, wrong offsets, offsets that point back into the image) ends
// in a reading error instead of a read out of bounds or a runaway.
#include "db/store_format.h"
#include "db/db_state.h"
#include "db/object_reader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "classes/classes.h"
#include "core/core.h"
#include "io/io.h"
#include "language/language.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace {

// Item names of the reading errors.
const char *const ITEM_HEADER = "data_header";

uint32_t reverse32(uint32_t w) { return __builtin_bswap32(w); }
uint64_t reverse64(uint64_t w) { return __builtin_bswap64(w); }

void reverse_items(void *buffer, size_t size, size_t count) {
    auto *p = static_cast<unsigned char *>(buffer);
    // A complex value is two doubles, and each half is reversed on its own. Reversing all 16 bytes
    // at once would also swap the real and imaginary parts.
    if (size == 16) {
        size = 8;
        count *= 2;
    }
    for (size_t i = 0; i < count; i++, p += size)
        for (size_t a = 0, b = size - 1; a < b; a++, b--) {
            unsigned char t = p[a];
            p[a] = p[b];
            p[b] = t;
        }
}

// Bytes left between the read position and the end of the file or map.
long remaining_bytes(const object_reader &in) {
    // In a map, offset counts from the start of the map, not of the file. An offset outside the
    // map leaves 0 bytes, so every later size check fails instead of wrapping.
    if (in.map) {
        long length = static_cast<long>(in.map->length);
        return in.offset >= 0 && in.offset <= length ? length - in.offset : 0;
    }
    // A negative file_size means the size is unknown; then only the budget and the stream itself
    // limit the reads.
    if (in.file_size < 0) return LONG_MAX;
    return in.file_size >= in.position ? in.file_size - in.position : 0;
}

// Takes n bytes from the remaining file and the image's budget, or fails.
void consume(object_reader &in, size_t n, const char *item, evaluator_record *ev) {
    // The two limits catch different damage. Seeking back makes bytes available again to
    // remaining_bytes, but the budget never grows within an image, so offsets that lead into the
    // same block over and over run it down. The first test also keeps n within the range of long
    // for the cast in the second. Callers go on as if the check had passed, so db_read_error must
    // not return.
    if (n > static_cast<size_t>(remaining_bytes(in)) || static_cast<long>(n) > in.budget)
        db_read_error(in, item, ev);
    in.budget -= static_cast<long>(n);
}

// count items of size bytes, all of them, or the reading error.
void read_checked(object_reader &in, void *buffer, size_t size, size_t count, const char *item,
                  evaluator_record *ev) {
    if (count == 0 || size == 0) return;
    // The product is tested by division first, since a wrapped size * count could pass consume
    // with a small number.
    if (count > SIZE_MAX / size) db_read_error(in, item, ev);
    consume(in, size * count, item, ev);
    // errno is cleared so that a value found after a short read comes from this read. A map sets
    // none, hence the 0 below.
    errno = 0;
    if (QvFRead(in, buffer, size, count) != static_cast<long>(count)) {
        in.read_errno = in.map ? 0 : errno;
        db_read_error(in, item, ev);
    }
}

// Moves the read position to a file offset inside the file.
void seek_to(object_reader &in, long target, const char *item, evaluator_record *ev) {
    // The target is a file offset, while the reader's offset is relative to the map: with a map
    // that starts at 4096, target 5000 becomes 904. The very end is a valid target, as an empty
    // block may stand there; a read from it then fails in the size checks.
    if (in.map) {
        long rel = target - in.map->offset;
        if (rel < 0 || rel > static_cast<long>(in.map->length)) db_read_error(in, item, ev);
        in.offset = rel;
        return;
    }
    if (target < 0 || (in.file_size >= 0 && target > in.file_size))
        db_read_error(in, item, ev);
    // The counted position saves a seek when the values follow directly. It is right only because
    // each read from in.stream adds to it.
    if (target == in.position) return;
    if (S_newio_fseek(in.stream, target, SEEK_SET) != 0)
        s_error(ev, "seek failed on \"%s\"", "file for reading object");
    in.position = target;
}

// Padding to k: only from version 2 on, counted from the start of the file.
void pad_to(object_reader &in, long k, const char *item, evaluator_record *ev) {
    // At position 30 with k = 8 the remainder is 6 and the reader moves to 32; at 32 it stays. The
    // skipped bytes are not taken from the budget.
    if (in.version < 2 || k <= 1) return;
    long pos = in.tell();
    long r = pos % k;
    if (r) seek_to(in, pos + (k - r), item, ev);
}

// One long of the current file.
int32_t read_one_long(object_reader &in, const char *item, evaluator_record *ev) {
    int32_t w = 0;
    consume(in, 0, item, ev);
    // read_longs takes the bytes from the budget itself and returns a smaller count when the file
    // or the budget runs out, so the count is the check here.
    if (read_longs(in, 1, &w, in.stream, in.swap, in.long_size, ev) != 1)
        db_read_error(in, item, ev);
    return w;
}

// n longs, refused before anything is allocated when the file is too short.
void read_long_array(object_reader &in, long n, int32_t *words, const char *item, evaluator_record *ev) {
    if (n <= 0) return;
    if (read_longs(in, n, words, in.stream, in.swap, in.long_size, ev) != n)
        db_read_error(in, item, ev);
}

// The file must still hold n items of size bytes before n are allocated.
void require_bytes(object_reader &in, long n, long size, const char *item, evaluator_record *ev) {
    // Dividing the remaining bytes avoids the overflow that n * size could have with a damaged n.
    // Nothing is charged to the budget; the reads that follow do that.
    if (n < 0 || size < 0) db_read_error(in, item, ev);
    if (size > 0 && n > remaining_bytes(in) / size) db_read_error(in, item, ev);
}

// A mode comes straight from the file and later picks sizes, classes and readers, so both
// read_header and read_recursive pass it through here before storing it.
bool known_mode(long mode) {
    return (mode >= 0 && mode <= S_MODE_STRUCTURE) || (mode >= TOK_FIRST && mode <= TOK_LAST);
}

// Character mode is left out because its values are a byte total and a run of texts, which
// read_character handles.
bool atomic_with_values(long mode) {
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
    case S_MODE_REAL:
    case S_MODE_DOUBLE:
    case S_MODE_COMPLEX:
    case S_MODE_RAW:
        return true;
    default:
        return false;
    }
}

// The result is never null, so callers can hand it to strcmp directly.
const char *class_text(const s_object *object) {
    return object && object->Class && object->Class->name ? object->Class->name : "";
}

// A values block of the mode for n elements, with the storage checks of alcvec.
void give_values(s_object *object, long mode, long n, evaluator_record *ev) {
    // The values move from a temporary header to the object, whose mode, length and class stay
    // untouched. The pointer and nalloc must be copied before the header is freed.
    s_object *block = alcvec_u(mode, n, ev);
    give_values_block(block, ev);  // the block goes to another header
    object->value = block->value;
    object->nalloc = block->nalloc;
    free_header(block, ev);
}

bool internal_symbol_cached() {
    // A negative value means not decided yet. The variable counts by being present at all,
    // whatever its text, and the answer is kept in the database state.
    int &decided = db_st().internal_symbol_cached;
    if (decided < 0) {
        const char *v = std::getenv("S_DONT_CACHE_INTERNAL_SYMBOL");
        decided = v ? 0 : 1;
    }
    return decided == 1;
}

// Depth of read_values calls, kept right when an error unwinds.
struct depth_scope {
    object_reader &in;
    depth_scope(object_reader &in, evaluator_record *ev) : in(in) {
        // When the constructor fails its destructor does not run, so the count is taken back by
        // hand before the error is raised. Otherwise the depth would stay one too high.
        if (++in.depth > DB_MAX_READ_DEPTH) {
            in.depth--;
            damaged_object_file(in, object_damage::too_deep, nullptr, ev);
        }
    }
    ~depth_scope() { in.depth--; }
};

// Declared ahead because read_values and read_recursive call each other.
void read_atomic(object_reader &in, s_object *object, long what, evaluator_record *ev);
void read_character(object_reader &in, s_object *object, evaluator_record *ev);
void read_recursive(object_reader &in, s_object *object, long what, evaluator_record *ev);

}  // namespace

// ---- errors ---------------------------------------------------------------------

void db_read_error(object_reader &in, const char *item, evaluator_record *ev) {
    damaged_object_file(in, object_damage::short_read, item, ev);
}

// ---- low-level reads --------------------------------------------------------------

namespace {

// count items of size bytes from the reader's map, else from stream.
long read_items(object_reader &in, void *buffer, size_t size, size_t count, S_newio_stream *stream) {
    // Reads as many whole items as there are and returns that number, without touching the budget:
    // read_checked charges it beforehand. In a map, 10 bytes left with a size of 4 and a count of
    // 3 give 2 items and move the offset by 8.
    if (size == 0 || count == 0) return 0;
    long got;
    if (in.map) {
        long left = remaining_bytes(in);
        size_t fit = static_cast<size_t>(left) / size;
        size_t n = count < fit ? count : fit;
        std::memcpy(buffer, in.map->address + in.offset, n * size);
        in.offset += static_cast<long>(n * size);
        got = static_cast<long>(n);
    } else {
        got = S_newio_fread(buffer, size, count, stream);
        if (got < 0) got = 0;
        // The position belongs to in.stream alone; reading another stream must not move it, or the
        // next seek_to could skip a seek it needs.
        if (stream == in.stream) in.position += got * static_cast<long>(size);
    }
    // Items are put into this machine's byte order only after a complete read, so after a short
    // one the buffer still holds them in file order.
    if (got == static_cast<long>(count) && in.swap && size >= 2)
        reverse_items(buffer, size, count);
    return got;
}

}  // namespace

long QvFRead(object_reader &in, void *buffer, size_t size, size_t count) {
    return read_items(in, buffer, size, count, in.stream);
}

uint32_t QvSetCurrFileSwapFlag(object_reader &in, uint32_t word) {
    // The byte order is found from a word that is small by nature, such as a class length or a
    // mode. A length of 7 in the other order arrives as 0x07000000, or 117440512, which is above
    // 65536: the flag is set and 7 returned. Once the flag is set, the reads themselves reverse,
    // so the word must pass unchanged; reversing it again would spoil it.
    if (!in.swap && word > 65536u) {
        in.swap = 1;
        return reverse32(word);
    }
    return word;
}

// Reads up to count longs into 32-bit words and returns how many it got; the caller decides
// whether fewer is an error. Unlike read_items it charges the budget itself, so callers must not
// call consume for the same bytes.
long read_longs(object_reader &in, long count, int32_t *words, S_newio_stream *stream, int swap,
                int long_size, evaluator_record *ev) {
    if (count <= 0) return 0;
    if (in.map) {
        // Words are copied from a map as they stand, so only 4-byte longs can be read from one.
        if (long_size != 4) damaged_object_file(in, object_damage::mapped_longs, nullptr, ev);
        long fit = remaining_bytes(in) / 4;
        long n = count < fit ? count : fit;
        // With 400 bytes left in the file but a budget of 100, at most 25 words are read.
        if (n > in.budget / 4) n = in.budget / 4;
        std::memcpy(words, in.map->address + in.offset, static_cast<size_t>(n) * 4);
        in.offset += n * 4;
        in.budget -= n * 4;
        if (swap)
            for (long i = 0; i < n; i++)
                words[i] = static_cast<int32_t>(reverse32(static_cast<uint32_t>(words[i])));
        return n;
    }
    if (long_size == 4) {
        long fit = remaining_bytes(in) / 4;
        long n = count < fit ? count : fit;
        if (n > in.budget / 4) n = in.budget / 4;
        // The words go straight into the caller's array and are reversed there. Only the words
        // that arrived count for the position, the budget and the reversal.
        long got = S_newio_fread(words, 4, static_cast<size_t>(n), stream);
        if (got < 0) got = 0;
        if (stream == in.stream) in.position += got * 4;
        in.budget -= got * 4;
        if (swap)
            for (long i = 0; i < got; i++)
                words[i] = static_cast<int32_t>(reverse32(static_cast<uint32_t>(words[i])));
        return got;
    }
    if (long_size == 8) {
        long i = 0;
        // Wider longs are read one at a time because each must be checked and narrowed before it
        // fits the array. Running out of file or budget ends the loop with the count so far.
        for (; i < count; i++) {
            if (remaining_bytes(in) < 8 || in.budget < 8) break;
            uint64_t v = 0;
            if (S_newio_fread(&v, 8, 1, stream) != 1) break;
            if (stream == in.stream) in.position += 8;
            in.budget -= 8;
            // The reversal must come before the split, since in the other byte order the two
            // halves are exchanged as well.
            if (swap) v = reverse64(v);
            uint32_t low = static_cast<uint32_t>(v & 0xffffffffu);
            uint32_t high = static_cast<uint32_t>(v >> 32);
            // A missing value is stored with 0x7fffffff in both halves. It is tested first because
            // its high half would otherwise count as an overflow.
            if (low == 0x7fffffffu && high == 0x7fffffffu) {
                words[i] = static_cast<int32_t>(S_NA_WORD);
            } else if (high != 0 && !(high == 0xffffffffu && static_cast<int32_t>(low) < 0)) {
                // A high half of 0 is accepted, and so is a sign extension: -5 has high 0xffffffff
                // and low 0xfffffffb. High 1 with low 0 is 4294967296, which no 32-bit word holds,
                // and ends here.
                s_error(ev,
                        "Integer overflow when reading 64 bit integer with 32 bit version of "
                        "Vexal (0x%lx * 2^32 + 0x%lx)",
                        static_cast<unsigned long>(high), static_cast<unsigned long>(low));
            } else {
                words[i] = static_cast<int32_t>(low);
            }
        }
        return i;
    }
    // Reached for a width other than 4 or 8. There is no value to return, so s_error must not come
    // back.
    s_error(ev, "Internal error in read_longs: sizeofLongInFile=%ld", static_cast<long>(long_size));
}

// ---- the innermost reader's forms ---------------------------------------------------

long QvFRead(void *buffer, size_t size, size_t count, S_newio_stream *stream) {
    // While a reader is active its map, if it has one, takes precedence over the stream passed in.
    // Without a reader this is a plain read with no byte reversal.
    if (object_reader *in = current_reader()) return read_items(*in, buffer, size, count, stream);
    if (size == 0 || count == 0) return 0;
    long got = S_newio_fread(buffer, size, count, stream);
    return got < 0 ? 0 : got;
}

uint32_t QvSetCurrFileSwapFlag(uint32_t word) {
    object_reader *in = current_reader();
    // Without a reader there is no flag to set, so the word is returned as it is, whatever its
    // byte order.
    return in ? QvSetCurrFileSwapFlag(*in, word) : word;
}

long read_longs(long count, int32_t *words, S_newio_stream *stream, int swap, int long_size,
                evaluator_record *ev) {
    if (object_reader *in = current_reader()) return read_longs(*in, count, words, stream, swap, long_size, ev);
    // A temporary reader carries the call. No read_header has set a budget for it, so it gets the
    // largest one; with the initial value the budget checks in read_longs could cut the read
    // short.
    object_reader in(nullptr, ev);
    in.stream = stream;
    in.budget = LONG_MAX;
    return read_longs(in, count, words, stream, swap, long_size, ev);
}

s_object *read_from_file(evaluator_record *ev) {
    object_reader *in = current_reader();
    if (!in) s_error(ev, "System error: no open file for reading");
    return read_from_file(*in, ev);
}

// ---- headers ------------------------------------------------------------------------

const char *read_header(object_reader &in, s_object *object, evaluator_record *ev) {
    // Returns null when the header was read, or a message when the bytes are not a usable object,
    // which the caller turns into an error. A file that ends too early raises the reading error
    // instead. The object must arrive with a null frame.
    if (object->frame) s_error(ev, "Internal error: trying to read into a precious object");
    // One reader may read several images, so the byte order, depth and budget start afresh for
    // each.
    in.swap = 0;
    in.depth = 0;
    // The budget is what lies between the read position and the end: 800 for an image that starts
    // at byte 200 of a 1000-byte file.
    in.budget = in.map ? static_cast<long>(in.map->length) - in.offset
                                 : (in.file_size >= 0 ? in.file_size - in.position
                                                           : LONG_MAX);
    unsigned char h[DATA_HEADER_SIZE];
    long left = remaining_bytes(in);
    // No bytes at all means there is no object here and gives a message; a few bytes, but less
    // than a header, count as a truncated file.
    if (left <= 0) return "Not an S object";
    if (left < DATA_HEADER_SIZE) db_read_error(in, ITEM_HEADER, ev);
    read_checked(in, h, 1, DATA_HEADER_SIZE, ITEM_HEADER, ev);

    static const unsigned char deleted[DATA_HEADER_SIZE] = {0, 'S', ' ', 'D', 'E', 'L', 'E', 1};
    static const unsigned char old_form[DATA_HEADER_SIZE] = {0, 'S', ' ', 'd', 'a', 't', 'a', 1};
    int version;
    // The old form is compared as a whole before the general test, which would refuse it for
    // lacking the V.
    if (std::memcmp(h, old_form, DATA_HEADER_SIZE) == 0) {
        version = 0;
        in.long_size = 4;
    } else {
        // Bit 0x40 is removed to get the version: 0x43 is version 3 with 8-byte longs. As a signed
        // char, a byte with its top bit set becomes negative and fails the range test.
        auto v = static_cast<signed char>(h[7] & ~0x40);
        if (h[1] != 'S' || h[2] != ' ' || h[3] != 'V' || v < 1 || v > 3) {
            if (std::memcmp(h, deleted, DATA_HEADER_SIZE) == 0) return "apparently deleted S object";
            return "Not an S object";
        }
        version = v;
        in.long_size = (h[7] & 0x40) ? 8 : 4;
    }
    in.version = version;

    // Version 0 stores no class; it is derived from the mode further down.
    if (version >= 1) {
        uint32_t length = 0;
        read_checked(in, &length, 4, 1, "class length", ev);
        // This is the first word of the image, so the byte order is normally settled here, before
        // any other number is used.
        length = QvSetCurrFileSwapFlag(in, length);
        // The length is checked against the file before it sizes an allocation, so a damaged one
        // cannot ask for gigabytes.
        if (length < 1 || static_cast<long>(length) > remaining_bytes(in)) db_read_error(in, "class length", ev);
        auto *text = static_cast<char *>(S_alloc(static_cast<long>(length) + 1, 1, ev));
        read_checked(in, text, 1, length, "object's class", ev);
        // The text is stored by length, so the terminator is added here; the extra byte was
        // allocated for it.
        text[length] = '\0';
        object->Class = make_s_class(text, 0, ev);
    }

    int32_t mode, length;
    // Up to version 2 the mode is a 4-byte word even when longs are 8 bytes, and only the length
    // is a long. From version 3 both are longs, and the mode is padded to their width.
    if (version <= 2) {
        uint32_t m = 0;
        read_checked(in, &m, 4, 1, "mode", ev);
        // For version 0 this is the first word and so the one that shows the byte order. If the
        // class length has set the flag, the read has already reversed the word and it passes
        // through unchanged.
        mode = static_cast<int32_t>(QvSetCurrFileSwapFlag(in, m));
        length = read_one_long(in, "length", ev);
    } else {
        pad_to(in, in.long_size, "mode", ev);
        mode = read_one_long(in, "mode", ev);
        mode = static_cast<int32_t>(QvSetCurrFileSwapFlag(in, static_cast<uint32_t>(mode)));
        length = read_one_long(in, "length", ev);
    }
    // The length must also reach the least that runnable_length gives for the mode. A missing
    // value is refused too, because later steps use the length as a count.
    if (!known_mode(mode) || length < 0 || length == static_cast<int32_t>(S_NA_WORD) ||
        length < runnable_length(mode))
        return "Not an S object";
    if (version == 0) object->Class = token_class(mode, ev);
    object->mode = mode;
    object->length = length;
    // nalloc and length describe the stored values although no block exists yet. With a
    // header-only read this is what remains: a length with a null pointer.
    object->nalloc = length;
    object->value.Ptr = nullptr;
    return nullptr;
}

// ---- values ------------------------------------------------------------------------------

void read_values(object_reader &in, s_object *object, long what, evaluator_record *ev) {
    // The argument what sets how much is read: 1 or more reads everything, 0 leaves the header
    // alone except for class COMMON, and a negative number gives a summary whose size grows with
    // its distance from 0. The reader must stand at the start of the values, and the object must
    // already have its mode, length and class.
    bool common = std::strcmp(class_text(object), "COMMON") == 0;
    if (what == 0 && !common) return;
    depth_scope depth(in, ev);
    long mode = object->mode;
    long n = object->length;

    if (mode == S_MODE_NAME) {
        int32_t size = read_one_long(in, "name length", ev);
        if (size < 1 || size > remaining_bytes(in)) db_read_error(in, "name length", ev);
        auto *text = static_cast<char *>(S_alloc(size + 1, 1, ev));
        read_checked(in, text, 1, static_cast<size_t>(size), "name data", ev);
        text[size] = '\0';
        s_object *name = alc_name(text, ev);
        // The assignment below replaces the whole header with that of the new name object. Class,
        // component name and frame belong to the place this object has in its parent, so they are
        // kept aside and put back.
        class_record *cl = object->Class;
        char *element_name = object->name;
        s_object *frame = object->frame;
        *object = *name;
        object->Class = cl;
        object->name = element_name;
        object->frame = frame;
    } else if (atomic_with_values(mode)) {
        // A summary stops here: the object keeps its mode and length but gets no values.
        if (what >= 1) read_atomic(in, object, what, ev);
    } else if (mode == S_MODE_CHAR) {
        if (what >= 1) read_character(in, object, ev);
    } else if (mode_is_recursive(mode)) {
        // An empty recursive object has no values part, so nothing may be read for it.
        if (n > 0) read_recursive(in, object, what, ev);
    } else if (object->Class == s_internal_symbol_class() ||
               std::strcmp(class_text(object), "internal_symbol") == 0) {
        if (object->name && *object->name) {
            // The stored object holds just the name of an internal symbol; its value comes from
            // the running program. The lookup is made even when caching is off, but then the value
            // is not kept.
            s_object *symbol = upcalls().internal_symbol(object, 0, ev);
            if (symbol && internal_symbol_cached()) object->value = symbol->value;
        }
    } else {
        // NULL, leaf language modes and modes without values have no values part.
        object->length = 0;
        object->nalloc = 0;
    }
    if (s_check_on(ev) && what != 0 && mode_is_atomic(object->mode))
        Sanity(object, "read_value vector", ev);
}

namespace {

void read_atomic(object_reader &in, s_object *object, long, evaluator_record *ev) {
    long mode = object->mode;
    long n = object->length;
    long size = mode == S_MODE_RAW ? 1 : mode_size(mode);
    // Logicals and integers take in.long_size bytes each in the file but one 32-bit word in
    // memory: ten integers with 8-byte longs are 80 bytes there and 40 here. The file's width
    // therefore governs the padding and the length check.
    long file_size = (mode == S_MODE_LGL || mode == S_MODE_INT) ? in.long_size : size;
    long pad = (mode == S_MODE_LGL || mode == S_MODE_INT) ? in.long_size
               : mode == S_MODE_RAW                       ? 1
                                                          : size;
    // The map is tried before pad_to because map_values works out the padding itself, and it
    // leaves the reader unmoved when it returns null.
    if (void *in_map = map_values(in, n, size, ev)) {
        object->value.Ptr = in_map;
        object->nalloc = static_cast<int32_t>(n);
        // The pointer leads into the map, so the object must carry the map with it; the address is
        // good only while the mapping exists.
        object->map = in.map;
        if (!object->frame) object->frame = get_frame_pointer(1, ev);
        return;
    }
    pad_to(in, pad, "data values", ev);
    // The check comes before the allocation, so a damaged length ends in a reading error and not
    // in a huge request.
    require_bytes(in, n, file_size, "data values", ev);
    give_values(object, mode, n, ev);
    if (mode == S_MODE_LGL || mode == S_MODE_INT)
        read_long_array(in, n, object->value.Long, "data values", ev);
    else
        read_checked(in, object->value.Ptr, static_cast<size_t>(size), static_cast<size_t>(n),
                     "data values", ev);
}

// The missing strings named by the positions behind the texts, when the
// rest of the block holds them; true when any was marked.  Anything else
// behind the texts is left, as it always was.
bool mark_missing_strings(s_object *object, const char *rest, long size) {
    constexpr long mark = sizeof DB_MISSING_STRINGS_MARK;
    // At least one byte must follow the mark, or there would be no list of positions to read.
    if (size <= mark || std::memcmp(rest, DB_MISSING_STRINGS_MARK, mark) != 0) return false;
    const char *p = rest + mark, *end = rest + size;
    // Both strtol and the loop stop at a NUL, so one must lie inside the block; without it they
    // would run past the end.
    if (!std::memchr(p, '\0', static_cast<size_t>(end - p))) return false;
    bool any = false;
    while (*p) {
        char *after = nullptr;
        // strtol skips blanks, so "2 5" marks the second and the fifth string. The loop ends at
        // the NUL or at the first text that is not a number.
        long k = std::strtol(p, &after, 10);
        if (after == p) break;
        // Only an empty text can stand for a missing one.
        if (k >= 1 && k <= object->length && !*object->value.String[k - 1]) {
            // Positions count from 1. The pointer itself is replaced by the shared na_string, so
            // the element no longer points into the block.
            object->value.String[k - 1] = na_string;
            any = true;
        }
        p = after;
    }
    return any;
}

void read_character(object_reader &in, s_object *object, evaluator_record *ev) {
    long n = object->length;
    // Each text takes at least its NUL, so n strings need n bytes or more.
    require_bytes(in, n, 1, "string lengths", ev);
    give_values(object, S_MODE_CHAR, n, ev);
    // The total counts the terminators: "a", "" and "bcd" take 2 + 1 + 4 = 7 bytes.
    int32_t total = read_one_long(in, "string lengths", ev);
    if (total < 0 || total > remaining_bytes(in) || (n > 0 && total < n))
        db_read_error(in, "string lengths", ev);
    char *bytes;
    if (S_is_env_removable_char() && total >= 1)
        bytes = static_cast<char *>(S_alloc_values_u(S_MODE_RAW, total, ev));
    else
        bytes = static_cast<char *>(S_alloc(total > 0 ? total : 1, 1, ev));
    read_checked(in, bytes, 1, static_cast<size_t>(total), "character data", ev);
    // The n texts must each end inside the block.
    long at = 0;
    // With those 7 bytes the texts start at 0, 2 and 3, and at ends as 7. When the block is used
    // up too soon, memchr gets a length of 0, finds nothing, and the error follows. The strings
    // are pointers into the block, so it must live as long as they do.
    for (long i = 0; i < n; i++) {
        const void *nul = std::memchr(bytes + at, '\0', static_cast<size_t>(total - at));
        if (!nul) db_read_error(in, "character data", ev);
        object->value.String[i] = bytes + at;
        at = static_cast<const char *>(nul) - bytes + 1;
    }
    // What lies behind the last text may list the missing strings. If any was marked, the step
    // below is skipped, because the strings no longer all lie in the one block.
    if (mark_missing_strings(object, bytes + at, total - at)) return;
    if (S_is_env_removable_char() && n > 0) S_set_arena_why(object, WHY_STRINGS, ev);
}

// Reads a total and the NUL-terminated texts it counts, n of them.
char *read_text_block(object_reader &in, long n, const char *total_item, const char *text_item, char **texts,
                      evaluator_record *ev) {
    int32_t total = read_one_long(in, total_item, ev);
    // A total of 0 means that no texts are stored, and texts stays unfilled. The caller decides
    // what that means: an error for component classes, empty names for component names.
    if (total == 0) return nullptr;
    if (total < 0 || total > remaining_bytes(in) || total < n) db_read_error(in, total_item, ev);
    auto *bytes = static_cast<char *>(S_alloc(total, 1, ev));
    read_checked(in, bytes, 1, static_cast<size_t>(total), text_item, ev);
    long at = 0;
    for (long i = 0; i < n; i++) {
        const void *nul = std::memchr(bytes + at, '\0', static_cast<size_t>(total - at));
        if (!nul) db_read_error(in, text_item, ev);
        texts[i] = bytes + at;
        at = static_cast<const char *>(nul) - bytes + 1;
    }
    return bytes;
}

// The tag that decides how a summary reads a component.
const char *component_tag(s_object *object, long i, s_object *component, evaluator_record *ev) {
    class_record *cl = object->Class;
    s_object *slots = cl ? cl->slot_names : nullptr;
    // The slot names of the class are used only when they are a character vector with one entry
    // for each component; otherwise index i could run past their end.
    if (slots && slots->mode == S_MODE_CHAR && slots->length == object->length &&
        (slots->Class == s_character_class() ||
         (s_character_class() && slots->Class &&
          isObjectIndex(slots, s_character_class()->number, slots->Class, ev))))
        return slots->value.String[i];
    return component->name ? component->name : "";
}

// The file holds, in this order, the class texts (from version 1 on), the name texts, then arrays
// of modes, lengths and value offsets. The components get their headers from these, and their
// values are then read at their offsets.
void read_recursive(object_reader &in, s_object *object, long what, evaluator_record *ev) {
    long n = object->length;
    // Each component takes at least three longs in the parent.
    require_bytes(in, n, 3L * in.long_size, "modes", ev);
    give_values(object, object->mode, n, ev);
    s_object **tree = object->value.tree;
    for (long i = 0; i < n; i++) {
        tree[i] = New_vector(ev);
        // The class is cleared so that a null marks a component whose class was not read; it gets
        // one from its mode below.
        tree[i]->Class = nullptr;
    }
    auto **texts = static_cast<char **>(S_alloc(n, sizeof(char *), ev));
    if (in.version >= 1) {
        if (read_text_block(in, n, "class lengths", "component classes", texts, ev)) {
            for (long i = 0; i < n; i++) tree[i]->Class = make_s_class(texts[i], 0, ev);
        } else {
            db_read_error(in, "class lengths", ev);
        }
    }
    if (read_text_block(in, n, "name lengths", "component names", texts, ev)) {
        for (long i = 0; i < n; i++) tree[i]->name = make_name_p(texts[i], -1, ev)->value.Char;
    } else {
        for (long i = 0; i < n; i++) tree[i]->name = Empty_name->value.Char;
    }
    auto *modes = static_cast<int32_t *>(S_alloc(n, sizeof(int32_t), ev));
    auto *lengths = static_cast<int32_t *>(S_alloc(n, sizeof(int32_t), ev));
    auto *offsets = static_cast<int32_t *>(S_alloc(n, sizeof(int32_t), ev));
    read_long_array(in, n, modes, "modes", ev);
    read_long_array(in, n, lengths, "lengths", ev);
    read_long_array(in, n, offsets, "value ptrs", ev);
    for (long i = 0; i < n; i++) {
        s_object *c = tree[i];
        // Components have no header of their own, so the checks that read_header makes for a whole
        // object are repeated here before the numbers are used.
        if (!known_mode(modes[i]) || lengths[i] < 0 || lengths[i] == static_cast<int32_t>(S_NA_WORD))
            db_read_error(in, "modes", ev);
        if (lengths[i] < runnable_length(modes[i])) db_read_error(in, "lengths", ev);
        c->mode = modes[i];
        c->length = lengths[i];
        c->nalloc = lengths[i];
        c->value.Ptr = nullptr;
        if (!c->Class) c->Class = token_class(c->mode, ev);
    }

    // This matters only for header and summary reads; a full read goes into every component that
    // has values.
    bool container = object->mode == S_MODE_LIST || object->mode == S_MODE_STRUCTURE ||
                     object->mode < 22;
    for (long i = 0; i < n; i++) {
        s_object *c = tree[i];
        bool has_values = c->mode == S_MODE_NAME || atomic_with_values(c->mode) ||
                          c->mode == S_MODE_CHAR || (mode_is_recursive(c->mode) && c->length > 0);
        if (!has_values) {
            // A mode without a values block holds no elements, whatever length the file gives. In
            // a full read an empty component then goes to the next one before the seek, so its
            // offset is not even looked at.
            c->length = mode_has_block(c->mode) ? c->length : 0;
            if (!mode_has_block(c->mode)) c->nalloc = 0;
            if (what >= 1 && c->length == 0) continue;
        }
        // Offsets count from the start of the file and may come in any order. All arrays of the
        // parent have been read by now, so the position need not be brought back after a
        // component.
        seek_to(in, offsets[i], "value ptrs", ev);
        if (what >= 1) {
            read_values(in, c, what, ev);
            continue;
        }
        if (!container) continue;  // language objects keep their headers only
        if (c->mode == S_MODE_NAME) {
            // A name is read whole even when only headers are wanted.
            read_values(in, c, 1, ev);
            continue;
        }
        const char *tag = component_tag(object, i, c, ev);
        if (std::strcmp(tag, "class") == 0) {
            // The class component is read in full at every level of detail.
            read_values(in, c, 1, ev);
        } else if (what < 0) {
            // In a summary .Data keeps the same level, the naming and dimension parts are read
            // whole, and other recursive components go one level nearer to 0. Starting from -2, a
            // nested list is read at -1 and a list inside that at 0, which leaves it as a header.
            // Other atomic components keep their headers only.
            if (std::strcmp(tag, ".Data") == 0)
                read_values(in, c, what, ev);
            else if (std::strcmp(tag, ".Names") == 0 || std::strcmp(tag, ".Dim") == 0 ||
                     std::strcmp(tag, ".Tsp") == 0 || std::strcmp(tag, "column.lengths") == 0)
                read_values(in, c, 1, ev);
            else if (mode_is_recursive(c->mode))
                read_values(in, c, what + 1, ev);
        }
    }
}

}  // namespace

s_object *read_from_file(object_reader &in, evaluator_record *ev) {
    s_object *object = New_vector(ev);
    // read_header refuses an object that has a frame, so it is cleared first.
    object->frame = nullptr;
    if (const char *message = read_header(in, object, ev)) {
        // The message is stored before the error is raised, since control does not come back here.
        db_st().header_error = message;
        damaged_object_file(in, object_damage::header, message, ev);
    }
    read_values(in, object, 1, ev);
    return object;
}

bool db_file_readable(const char *path, std::string *problem, evaluator_record *ev) {
    object_reader in(nullptr, ev);
    // The whole image is read, values included, so damage behind a good header is found too.
    // Damage has to arrive as the image_refused caught below; other errors, such as a failed seek,
    // pass through to the caller.
    in.probe = true;
    if (!in.open(path, "rb")) {
        *problem = std::strerror(errno ? errno : ENOENT);
        return false;
    }
    s_object *object = New_vector(ev);
    object->frame = nullptr;
    try {
        if (const char *message = read_header(in, object, ev)) {
            *problem = damaged_object_text(in, object_damage::header, message);
            return false;
        }
        read_values(in, object, 1, ev);
    } catch (const image_refused &refused) {
        *problem = refused.message;
        return false;
    }
    return true;
}

// ---- components by name ----------------------------------------------------------------

long which_comp(const char *name, s_object *list) {
    // Returns a position from 1, or 0 for none. An exact match wins wherever it stands, so the
    // loop goes on after a partial one. With components "length", "level" and "le", the name "le"
    // gives 3, "lev" gives 2, and "l" gives 0 because it fits more than one.
    if (!name || !list || !mode_is_recursive(list->mode) || !list->value.tree) return 0;
    size_t len = std::strlen(name);
    long partial = 0;
    bool ambiguous = false;
    for (long i = 0; i < list->length; i++) {
        s_object *c = list->value.tree[i];
        const char *cn = c ? c->name : nullptr;
        if (!cn || !*cn) continue;
        if (std::strcmp(cn, name) == 0) return i + 1;
        if (std::strlen(cn) > len && std::strncmp(cn, name, len) == 0) {
            if (partial) ambiguous = true;
            else partial = i + 1;
        }
    }
    return partial && !ambiguous ? partial : 0;
}

// ---- maps --------------------------------------------------------------------------------

void *map_values(object_reader &in, long count, long size, evaluator_record *ev) {
    s_mmap *map = in.map;
    // Null means that the values cannot or need not stay in the map, and the caller then reads a
    // copy. None of these tests moves the reader.
    if (!map || count < 1 || size < 1) return nullptr;
    // The division guards the product, which is used again below without a further overflow check.
    if (count > LONG_MAX / size || count * size < s_switches.map_threshold) return nullptr;
    // Values used in place cannot be reversed or narrowed, so both the byte order and the width
    // must already be this machine's.
    if (in.swap || in.long_size != 4 || error_nesting() > 0) return nullptr;
    long pos = in.tell();
    // Padding is counted in the file but applied to the offset in the map. With tell() at 1004 and
    // a size of 8 the remainder is 4, so the values start 4 bytes further on.
    long r = in.version >= 2 ? pos % size : 0;
    long start = r ? in.offset + (size - r) : in.offset;
    long length = static_cast<long>(map->length);
    // From here on a failure is an error and not a null, because a copy would run into the same
    // missing bytes.
    if (start < 0 || start > length || count * size > length - start) db_read_error(in, "data values", ev);
    if (count * size > in.budget) db_read_error(in, "data values", ev);
    in.offset = start + count * size;
    in.budget -= count * size;
    // Records that an object now points into the map.
    in.in_place = true;
    return map->address + start;
}

void *db_open_mmap(object_reader &in, long count, long size, S_newio_stream *stream, evaluator_record *ev) {
    // The counted position is valid only for the reader's own stream; any other stream is asked
    // where it stands.
    long pos = stream == in.stream ? in.position : S_newio_ftell(stream);
    if (pos < 0) return nullptr;
    if (size > 1 && pos % size) {
        // Versions 0 and 1 have no padding, so values at an uneven position cannot be mapped. In
        // later versions position 20 with a size of 8 moves up to 24.
        if (in.version <= 1) return nullptr;
        pos += size - pos % size;
    }
    if (count < 0 || size < 0 || (size > 0 && count > LONG_MAX / size)) return nullptr;
    s_mmap *map = nullptr;
    void *address = map_stream_at(stream, pos, count, size, in.path, &map, ev);
    in.map = map;
    // The values may begin behind the start of the map, so the offset is the distance between the
    // two addresses.
    in.offset = static_cast<long>(static_cast<char *>(address) - map->address);
    return address;
}

s_object *s_map_data(S_newio_stream *stream, long mode, long length, const char *path,
                     evaluator_record *ev) {
    if (!stream) s_error(ev, "Null file pointer given to s_map_data");
    if (!mode_is_atomic(mode))
        s_error(ev, "Only atomic modes can be mapped to files, not \"%s\"", token_name(mode, ev));
    s_object *object = alcvec(mode, 0, ev);
    // A reader of its own over the stream: the map goes to the object.
    object_reader *outer = current_reader();
    object_reader in(nullptr, ev);
    in.keep_map = true;
    in.version = 3;  // the engine's own format, unless a file is being read
    if (outer) {
        // The version of the enclosing read decides whether db_open_mmap may skip padding. Its
        // position is taken over only for the same stream.
        in.version = outer->version;
        if (outer->stream == stream) {
            in.stream = stream;
            in.position = outer->position;
        }
    }
    in.path = path ? make_name(path, ev)->value.Char : nullptr;
    int size = mode == S_MODE_RAW ? 1 : mode_size(mode);
    void *address = db_open_mmap(in, length, size, stream, ev);
    s_mmap *map = in.map;
    if (!address || !map)
        s_error(ev, "internal error: failed to map to file (mode \"%s\", length %ld)",
                token_name(mode, ev), length);
    // The object was made with length 0 and gets its map, pointer and lengths only now, after the
    // mapping has succeeded.
    object->map = map;
    object->value.Ptr = address;
    object->nalloc = static_cast<int32_t>(length);
    object->length = static_cast<int32_t>(length);
    return object;
}
