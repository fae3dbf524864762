// Stored-object images: the byte layout shared by object files and the
// __Objects index, and the reader (object_reader.h) and writer of one
// object image.
//
// Layout: an 8-byte header (0, "S V", "4-M", version), the class name, the
// mode and length, then the values part by mode.  Padding is counted from the
// start of the file (of __Objects for packed images).  Words are 4 bytes; a
// "long" is 4 or 8 bytes as bit 0x40 of the version byte says.  The engine
// writes version 3, little-endian, 4-byte longs; it reads both byte orders,
// both long widths and versions 0 to 3.
#pragma once

#include <S.h>

#include <string>

#include <cstddef>
#include <cstdint>

struct evaluator_record;
struct s_mmap;
struct S_newio_stream;
struct db_record;

// A character vector's values part: the total, then each text with its
// NUL.  A missing string is written as the empty text, and the positions of
// the missing strings follow the texts inside the same total: this marker
// text, then one text of the 1-based positions in decimal, separated by
// blanks.  Older files never hold bytes behind their n texts, and older
// readers take the n texts and leave the rest, reading missing strings as
// empty ones.
inline constexpr const char DB_MISSING_STRINGS_MARK[] = "\377<NA>";
// Path naming the innermost reader's file, already open (packed images).
inline constexpr const char DB_DUMMY_PATH[] = "<dummy path for current db_file>";
// Deepest nesting of recursive components a reader accepts.
inline constexpr int DB_MAX_READ_DEPTH = 5000;

struct object_reader;

// The object being looked up, read or written, for messages: set by the
// search, the commit and the writers around their work.
const char *&db_object_name();

// ---- the innermost reader, for callers outside this folder ----------------

// Opens path ("rb", "wb", "r+", "w+") in a new innermost reader at offset
// 0; null when the open fails (no reader made).
S_newio_stream *open_db_file(const char *path, const char *mode, evaluator_record *ev);
// Closes the reader open_db_file made (its map too, unless kept); the
// reader it nested in is the innermost again.
void close_db_file(evaluator_record *ev);

// ---- low-level reading ---------------------------------------------------------

// Reads count items of size bytes from the map or the stream; byte-reverses
// each item when the file is swapped.  Returns the items read.
long QvFRead(object_reader &in, void *buffer, size_t size, size_t count);
// Byte-order detection on a word known to be small (a class-name length).
uint32_t QvSetCurrFileSwapFlag(object_reader &in, uint32_t word);
// Reads count longs of the file into 32-bit words; the count read.
long read_longs(object_reader &in, long count, int32_t *words, S_newio_stream *stream, int swap,
                int long_size, evaluator_record *ev);
// The same on the innermost reader (a plain read of the stream without one).
long QvFRead(void *buffer, size_t size, size_t count, S_newio_stream *stream);
uint32_t QvSetCurrFileSwapFlag(uint32_t word);
long read_longs(long count, int32_t *words, S_newio_stream *stream, int swap, int long_size,
                evaluator_record *ev);

// ---- reading one image -----------------------------------------------------------

// Reads header, class, mode and length into a fresh header: null on success,
// else "Not an S object" or "apparently deleted S object".
const char *read_header(object_reader &in, s_object *object, evaluator_record *ev);
// The values part after read_header: what >= 1 all, 0 nothing (the
// component headers of "COMMON" objects), < 0 a summary -what levels deep.
void read_values(object_reader &in, s_object *object, long what, evaluator_record *ev);
// A new header read whole from the reader (images inside __Objects); the
// second form reads from the innermost reader.
s_object *read_from_file(object_reader &in, evaluator_record *ev);
s_object *read_from_file(evaluator_record *ev);
// Whether the file holds a whole image the reader takes, found by reading
// it with the reader's own checks but without raising an error; the
// reader's message is left in problem when it does not.
bool db_file_readable(const char *path, std::string *problem, evaluator_record *ev);
// 1-based position of the component selected by name (exact, else a unique
// proper prefix), or 0.
long which_comp(const char *name, s_object *list);
// Maps count items of size bytes from the stream's position; their address,
// or null when the position is unaligned in a version 0 or 1 image.
void *db_open_mmap(object_reader &in, long count, long size, S_newio_stream *stream, evaluator_record *ev);
// count items of size bytes of the reader's map used in place, or null.
void *map_values(object_reader &in, long count, long size, evaluator_record *ev);
// Raises the reader's error for a short or impossible read of item.
[[noreturn]] void db_read_error(object_reader &in, const char *item, evaluator_record *ev);
// The header message of the last object the search read, or null (get
// reports it).
const char *&db_header_error();

extern "C" {
// A new atomic vector whose values are mapped onto the open file.
S_EXPORT s_object *s_map_data(S_newio_stream *stream, long mode, long length, const char *path,
                              evaluator_record *ev);
// Default width of longs in files (4 or 8); see the setting rules.
S_EXPORT long s_default_sizeofLongInFile(int32_t *size);
}

// ---- writing ---------------------------------------------------------------------------

// Writes object as name into the directory of database db_index.
void put_in_dir(const char *name, const char *directory, s_object *object, long db_index,
                evaluator_record *ev);
// Writes one complete image to path (DB_DUMMY_PATH: the innermost reader's
// stream); a file already at path gives way only to a whole image on the
// disk.
void put_object_header(s_object *object, const char *path, evaluator_record *ev);
// Writes the values part at the current file position; the offset it begins at.
long put_values(s_object *object, evaluator_record *ev);
// Refuses an object whose components are nested deeper than a stored
// object can hold (DB_MAX_READ_DEPTH levels, the object itself being the
// first), so that nothing is written that could not be read back.
void check_storable_depth(const char *name, const s_object *object, evaluator_record *ev);
// Backs path up into the directory __init or __prev; 1 when backed up.  The
// backup is a link made under a temporary name and renamed into place, so
// path itself stays until its caller replaces or removes it.
int S_backup_datafile(const char *operation, const char *name, db_record *record,
                      const char *directory, const char *path, evaluator_record *ev);
// Modification time of an object's file (0 for non-directories and
// .Random.seed, -1 without file).
long file_mod_time(const char *name, long db_index, evaluator_record *ev);
// Assigns into the database at a search position (0 the session database).
void put_data(const char *name, long position, s_object *object, evaluator_record *ev);
// Reads an object with its atomic parts mapped shared onto its file.
s_object *get_direct(const char *name, s_object *where, evaluator_record *ev);
// The name of this process's temporary object file ("___" + pid in hex + '0').
const char *db_temp_name();

extern "C" {
S_EXPORT s_object *db_write_default(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_put(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT long S_file_mod_time(const char *name, long where, long meta, long *result);
}

// The mapping settings saved while direct objects are written or read; the
// restore step puts them back (registered as an error clean-up meanwhile).
void db_save_map_settings(int32_t protection, int32_t type, const char *read_mode,
                          const char *write_mode, int set_threshold, long threshold);
void db_restore_map_settings(evaluator_record *ev);
// Stream modes the database files are opened with ("rb" and "wb" at start).
const char *db_read_mode();

// Session start-up of the format layer (the default long width); cleanup.
void store_format_init();
void store_formatCleanup();
