// The __Objects index of a directory database: a hashed table of object
// names followed by the object images, mapped into memory once at attach
// time; its lookup, the marking of removed entries, and its creation from a
// boot dump.
//
// File layout (offsets from the start of the file): an integer vector of
// length N + 1 (element 0 the live entry count, elements 1..N the slots, 0
// or an entry offset); each entry at a multiple of 4 holds the image offset
// (0 when removed), the name's charmash hash and the name with its NUL,
// then the image itself for the first entry of an object.  Probing starts
// at hash mod N and steps by N/2.
#pragma once

#include <S.h>

#include <cstdint>
#include <string>

struct evaluator_record;
struct db_record;
struct s_mmap;

struct objects_map {
    int32_t *slots;      // slot array (element 1 of the vector) in the map
    int32_t n_slots;     // N
    int32_t *count;      // element 0: the live entries, in the map
    char *base;          // address of file offset 0
    s_mmap *map;         // map of the whole file (permanent)
    long count_offset;   // file offset of element 0
    long file_size;      // bytes mapped
    const char *path;    // the mapped file
};

void db_objects_map(db_record *record, const char *path, evaluator_record *ev);
// The file the last db_objects_map could not map (its error ended the
// attach), or "" when the last one succeeded.
const std::string &objects_map_failure();
// The object offset of the entry of name (0 when absent or removed); the
// slot when slot_out is given.
long object_lookup(const char *name, int32_t hash, objects_map *index, int32_t *slot_out);
// Marks the entry at slot removed: in the file and then the map at once or,
// while a batch is open, in the map at once and in the file when the batch
// is flushed.  A file that cannot be written is an error, and the map keeps
// the entry.
void db_rm_from_map(const char *name, objects_map *index, int32_t slot, evaluator_record *ev);
// The removals of a commit written to each index file once (one open and
// one flush per file) when flushed, after the object files that replace
// the entries have their names.  A batch dropped without its flush (a
// commit ending in an error), or a flush that fails, leaves the files and
// the maps as they were: an object's file is read before the index, so
// nothing is lost.  One batch is open at a time; a second one is idle.
class objects_index_batch {
  public:
    objects_index_batch();
    ~objects_index_batch();
    objects_index_batch(const objects_index_batch &) = delete;
    objects_index_batch &operator=(const objects_index_batch &) = delete;
    void flush(evaluator_record *ev);
    // Whether db_rm_from_map defers its file write now.
    static bool open_here();

  private:
    bool open_ = false;
};
int db_hash(long db_index, s_object *name, s_object **value_out, evaluator_record *ev);
s_object *boot_objects(s_object *where, long purpose, evaluator_record *ev);
s_object *write_objects_index(s_object *names, s_object *aliases, const char *path,
                              long db_index, long purpose, evaluator_record *ev);
// The names of the live entries in slot order.
s_object *objects_map_names(db_record *record, evaluator_record *ev);
// Reads the image of an entry (what 0: its header only) into a new header.
s_object *read_from_map(objects_map *index, long entry, long what, evaluator_record *ev);
// The source of the objects of write_objects_index: the next object and
// its name (the boot dump by default, dget_one_object).
using objects_source = s_object *(*)(char **name, evaluator_record *ev);
void set_objects_source(objects_source source);
