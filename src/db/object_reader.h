// The reader of one object file: made by its caller on the stack for the
// file (or the mapped __Objects index) it reads, it owns the stream or the
// map, the read position, the byte order and long width of the image, and
// the limits that stop a damaged file.  A read while another is under way
// (a class definition needed by the object being read) is a second reader;
// the outer one is untouched and is the innermost again when the inner one
// goes out of scope.
//
// The innermost reader is what the routines with fixed signatures
// (QvFRead, QvSetCurrFileSwapFlag, read_longs, open_db_file and
// close_db_file) work on for their callers outside this folder.
#pragma once
#ifndef KELB_IN_DB
#error "db/object_reader.h is private to src/db/: include db/db.h"
#endif

#include <S.h>

#include <string>

struct evaluator_record;
struct s_mmap;
struct S_newio_stream;

struct object_reader {
    // name is the object read, for messages; null takes the name of the
    // object being looked up or written (db_object_name()).
    object_reader(const char *name, evaluator_record *ev);
    // Closes what the reader opened; a second error while an error unwinds
    // is dropped.
    ~object_reader();
    object_reader(const object_reader &) = delete;
    object_reader &operator=(const object_reader &) = delete;

    // Opens path ("rb", "wb", "r+", "w+") at offset 0; false when the open
    // fails (errno says why).
    bool open(const char *path, const char *mode);
    // Closes the stream and its map now (the map stays when it is kept or
    // values were taken from it in place).
    void close();
    // Reads through a map, positioned at a file offset; the map's own offset
    // is the file offset of its first byte.
    void use_map(s_mmap *map, long file_offset);
    // Writes (or reads) a stream its caller opened and closes.
    void use_stream(S_newio_stream *stream, const char *path);
    // The file offset the next read starts at.
    long tell() const;

    evaluator_record *ev;
    const char *name;               // the object read, for messages
    const char *path = nullptr;     // the file read, for messages and maps
    S_newio_stream *stream = nullptr;
    s_mmap *map = nullptr;          // the map the file is read through, or null
    long offset = 0;                // read offset within the map
    long position = 0;              // stream read position
    long file_size = -1;            // bytes of the file, -1 when unknown
    long budget = 0;                // bytes the image being read may still take
    int version = 0;                // format version of the image (0-3)
    int swap = 0;                   // the image is in the other byte order
    int long_size = 0;              // 4 or 8; 0 until a header was read
    int depth = 0;                  // nesting of read_values
    int read_errno = 0;             // errno of the last failed read (0: the file was short)
    bool keep_map = false;          // the map outlives the reader
    bool in_place = false;          // values were taken from the map in place
    bool owns_stream = false;       // open() made the stream
    bool probe;                     // a refused image is thrown, not reported
    object_reader *outer;           // the reader this one nests in
};

// The innermost open reader, or null.
object_reader *current_reader();

// ---- damaged object files ---------------------------------------------------

// What a reader found wrong with an object file.
enum class object_damage {
    header,          // the header's message ("Not an S object", "apparently deleted S object")
    short_read,      // the file ends (or the system failed) inside an item
    too_deep,        // components nested deeper than a stored object can be
    byte_order,      // an __Objects index in the other byte order
    mapped_longs,    // 8-byte longs in an image read through a map
};

// The message for a damaged object file: what is the header's message or
// the item being read (null for the kinds that need neither).
std::string damaged_object_text(const object_reader &in, object_damage damage, const char *what);
// Reports it as an error of the read (a probe gets it thrown instead, as
// image_refused).
[[noreturn]] void damaged_object_file(const object_reader &in, object_damage damage, const char *what,
                                      evaluator_record *ev);

// The refusal a probing reader throws in place of the error.
struct image_refused {
    std::string message;
};
