// Memory-mapped and direct objects: map parameters, the map tables, copies
// of private and shared maps, counting and release (closing the file with
// its last map), direct maps with their hooks, growth of shared maps, and the
// inspection entries.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "io_layer.h"
#include "../storage/core_support.h"
#include "io/connection_table.h"
#include "io/connections.h"
#include "io/streams.h"
#include "storage/storage.h"

namespace {

using core_test::error_of;
using core_test::warning_of;

// A temporary file of `bytes` bytes whose 32-bit words count up from 0.
struct temp_file {
    // Since word i holds the value i, any word read through a map tells which place of the file it
    // came from. The size must be a multiple of 4, because the vector holds only whole words while
    // the write takes the full byte count. The name is a local array because mkstemp writes the
    // final name into it.
    explicit temp_file(size_t bytes) {
        char name[] = "/tmp/kelb_mmap_XXXXXX";
        int fd = mkstemp(name);
        path = name;
        std::vector<int32_t> words(bytes / sizeof(int32_t));
        for (size_t i = 0; i < words.size(); i++) words[i] = static_cast<int32_t>(i);
        EXPECT_EQ(write(fd, words.data(), bytes), static_cast<ssize_t>(bytes));
        close(fd);
    }
    ~temp_file() { unlink(path.c_str()); }
    // This reads the file through a descriptor of its own, so it shows what a shared map has
    // written to the file and nothing of a private map's changes.
    int32_t word(size_t i) const {
        int fd = open(path.c_str(), O_RDONLY);
        int32_t w = 0;
        EXPECT_EQ(pread(fd, &w, sizeof w, static_cast<off_t>(i * sizeof w)), 4);
        close(fd);
        return w;
    }
    std::string path;
};

// The check knows only the number: it would also be true if the number had since been given to
// another file, so it has to follow the close directly.
bool descriptor_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

// The release hook is a plain function pointer and can't carry state, so the serial it receives is
// kept here.
long hook_serial = 0;
void remember_serial(long serial) { hook_serial = serial; }

class MmapTest : public core_test::CoreTestOn<kelb_test::LayerTest> {
  protected:
    void SetUp() override {
        CoreTestOn::SetUp();
        mem_init();
    }
    // Opened as the database layer does, through the connection layer.
    S_newio_stream *open_file(const temp_file &f) {
        S_newio_stream *stream = S_newio_fopen(f.path.c_str(), "r+");
        if (stream) set_open_file(stream);
        return stream;
    }
    // An unbound integer vector over n words of the map starting at word `first`.
    s_object *vector_on(s_mmap *map, long first, long n) {
        // The vector is made with length 0 and then pointed into the map, so its values are the
        // map's bytes and not a copy. With first = 1 and n = 4 it covers words 1 to 4, from byte 4
        // on. The map's reference count is left alone; a test that wants a counted reference calls
        // incr_map_ref itself.
        s_object *x = alcvec(S_MODE_INT, 0, ev);
        x->map = map;
        x->value.Ptr = map->address + first * sizeof(int32_t);
        x->nalloc = x->length = static_cast<int32_t>(n);
        return x;
    }
    bool in_map_table(s_mmap *map) {
        // The lookup uses the table of the frame the map names, with the address as key and the
        // record as value. It is true only when the entry leads to this very record, not just to
        // some map at that address.
        index_table *t = get_frame_map(map->frame, ev);
        return index_lookup(reinterpret_cast<long>(map->address), t, nullptr) ==
               reinterpret_cast<long>(map);
    }
};

TEST_F(MmapTest, ParametersAndThresholdSwitch) {
    EXPECT_EQ(s_switches.map_threshold, 2147483647L);
    EXPECT_EQ(s_switches.map_protection, 3);
    EXPECT_EQ(s_switches.map_read_type, 2);
    EXPECT_EQ(S_page_size(), sysconf(_SC_PAGESIZE));

    int32_t threshold = 4096, flag = 1;
    // The call exchanges values: the new threshold goes in and the former one comes back through
    // the same variable.
    S_mmap_ctl(&threshold, &flag);
    EXPECT_EQ(threshold, 2147483647);
    EXPECT_EQ(s_switches.map_threshold, 4096);
    threshold = -1;  // only reads
    S_mmap_ctl(&threshold, &flag);
    EXPECT_EQ(threshold, 4096);
    EXPECT_EQ(s_switches.map_threshold, 4096);
    // With the flag at 0 the variable is neither read nor written, so it keeps its 10.
    threshold = 10, flag = 0;  // flag below 1: nothing
    S_mmap_ctl(&threshold, &flag);
    EXPECT_EQ(threshold, 10);
    EXPECT_EQ(s_switches.map_threshold, 4096);
    mem_init();
}

TEST_F(MmapTest, DirectMapsWrapCompiledCodeMemory) {
    int32_t data[5] = {1, 2, 3, 4, 5};
    // The object refers to the array directly, as the pointer comparison below shows, so the array
    // must stay alive until the map is released.
    s_object *x = s_direct_map(data, S_MODE_INT, 5, remember_serial, ev);
    ASSERT_NE(x->map, nullptr);
    EXPECT_EQ(x->value.Long, data);
    EXPECT_EQ(x->length, 5);
    EXPECT_EQ(x->nalloc, 5);
    EXPECT_EQ(x->map->stream, nullptr);
    EXPECT_EQ(x->map->length, 5 * sizeof(int32_t));
    EXPECT_STREQ(x->map->path, "<direct memory map>");
    EXPECT_TRUE(in_map_table(x->map));

    s_object *info = s_c_mmap(x);
    EXPECT_STREQ(info->value.tree[0]->value.String[0], "<direct memory map>");
    EXPECT_EQ(info->value.tree[1]->length, 6);
    // The entry at index 1 is the length in bytes, 5 * 4 = 20.
    EXPECT_EQ(info->value.tree[1]->value.Long[1], 20);

    s_object *dump = s_dump_map(blt_in_FALSE);
    // The dump is one flat character vector with seven strings a map, so seven means that one map
    // is in the table.
    ASSERT_EQ(dump->length, 7);
    EXPECT_STREQ(dump->value.String[0], "20");
    EXPECT_STREQ(dump->value.String[5], "direct");
    EXPECT_STREQ(dump->value.String[6], "<Memory map>");

    // A temporary direct map goes at once; the hook hears its serial.
    long serial = x->map->serial;
    s_mmap *map = x->map;
    hook_serial = 0;
    // No reference was ever counted on this map, so its count is still 0 and asking for release
    // removes it at once. The result 1 says that the map is gone.
    EXPECT_EQ(decr_map_ref(x, 1, 1, ev), 1);
    EXPECT_EQ(x->map, nullptr);
    EXPECT_EQ(hook_serial, serial);
    // The entry must leave the table together with the map; otherwise a later map at the same
    // address would be refused.
    EXPECT_EQ(index_lookup(reinterpret_cast<long>(data), get_frame_map(1, ev), nullptr), 0);
    (void)map;

    EXPECT_EQ(error_of(ev, [&] { s_direct_map(data, S_MODE_LIST, 1, nullptr, ev); }),
              "Only atomic modes can be mapped to memory, not \"list\"");
}

TEST_F(MmapTest, CountsGuardTheRelease) {
    int32_t data[2] = {7, 8};
    s_object *x = s_direct_map(data, S_MODE_INT, 2, nullptr, ev);
    incr_map_ref(x, get_frame_pointer(1, ev), ev);
    EXPECT_EQ(x->frame, get_frame_pointer(1, ev));
    EXPECT_EQ(x->map->refCount, 1);
    // The failed request changes nothing: the count is still 1, and the next call brings it to 0.
    EXPECT_EQ(error_of(ev, [&] { decr_map_ref(x, 1, 3, ev); }),
              "request to decrement map's references by 3 when there were only 1 current references");
    // Without release the count reaches 0 and the map stays.
    EXPECT_EQ(decr_map_ref(x, 0, 1, ev), 0);
    EXPECT_NE(x->map, nullptr);
    // A permanent map is never released.
    x->map->refCount = -1;
    EXPECT_EQ(decr_map_ref(x, 1, 1, ev), 0);
    EXPECT_EQ(x->map->refCount, -1);
    // The count goes back from the permanent mark to 0 so that the map can be released before the
    // local array disappears.
    x->map->refCount = 0;
    EXPECT_EQ(decr_map_ref(x, 1, 1, ev), 1);

    s_object *plain = alcvec(S_MODE_INT, 1, ev);
    EXPECT_EQ(error_of(ev, [&] { incr_map_ref(plain, nullptr, ev); }),
              "internal botch, incrementing a map reference for an unmapped object");
    EXPECT_EQ(error_of(ev, [&] { set_map_notify(plain, nullptr, ev); }),
              "can't set nofication on an unmapped object");
    EXPECT_EQ(error_of(ev, [&] { move_mapped_data(plain, ev); }), "internal botch: no map");
    EXPECT_EQ(s_need_map(plain), blt_in_FALSE);
    s_object *info = s_c_mmap(plain);
    // An unmapped object gives the same two-part list with empty vectors of the usual modes, so a
    // caller can take it apart without a special case.
    EXPECT_EQ(info->value.tree[0]->length, 0);
    EXPECT_EQ(info->value.tree[1]->length, 0);
    EXPECT_EQ(info->value.tree[0]->mode, S_MODE_CHAR);
    EXPECT_EQ(info->value.tree[1]->mode, S_MODE_INT);
}

TEST_F(MmapTest, MapTableRecordsEachAddressOnce) {
    int32_t data[1] = {0};
    s_object *x = s_direct_map(data, S_MODE_INT, 1, nullptr, ev);
    // The twin is a second record with the same address, which is what the table has to refuse: it
    // is keyed by address and holds one map for each.
    s_mmap twin = *x->map;
    char expect[160];
    std::snprintf(expect, sizeof expect,
                  "a new memory map made at location 0x%lx  when the same location was never "
                  "unmapped from frame 1",
                  reinterpret_cast<unsigned long>(data));
    EXPECT_EQ(error_of(ev, [&] { record_map(&twin, MAP_ADD, ev); }), expect);
    EXPECT_EQ(decr_map_ref(x, 1, 1, ev), 1);
    std::snprintf(expect, sizeof expect, "trying to use a map at %lx that was not in the map table",
                  reinterpret_cast<unsigned long>(data));
    // Once the address is gone from the table, using the map is an error, while dropping it,
    // checked next, only warns.
    EXPECT_EQ(error_of(ev, [&] { record_map(&twin, MAP_USE, ev); }), expect);
    std::snprintf(expect, sizeof expect, "trying to unmap a map at %lx that was not in the map table",
                  reinterpret_cast<unsigned long>(data));
    EXPECT_EQ(warning_of(ev, [&] { record_map(&twin, MAP_DROP, ev); }), expect);
}

TEST_F(MmapTest, MovingAMapToAnOlderFrame) {
    int32_t data[1] = {0};
    // The map takes the allocation frame current when it is made, so this sets up a map that
    // belongs to frame 3.
    set_alloc(3, ev);
    s_object *x = s_direct_map(data, S_MODE_INT, 1, nullptr, ev);
    EXPECT_EQ(x->map->frame, 3);
    set_alloc(1, ev);
    // Moving works towards the current allocation frame, now 1. The entry has to change tables
    // along with the frame number, hence the check that frame 3 no longer has it.
    move_mapped_data(x, ev);
    EXPECT_EQ(x->map->frame, 1);
    EXPECT_TRUE(in_map_table(x->map));
    EXPECT_EQ(index_lookup(reinterpret_cast<long>(data), get_frame_map(3, ev), nullptr), 0);
    x->map->type = 5;
    EXPECT_EQ(error_of(ev, [&] { move_mapped_data(x, ev); }),
              "Badly formed memory map type (5): should be either private (2) or shared (1)");
    // The valid type is restored before the map is released.
    x->map->type = 2;
    EXPECT_EQ(decr_map_ref(x, 1, 1, ev), 1);
}

TEST_F(MmapTest, FileMapsCopyAndCloseTheFileWithTheLastMap) {
    // File offsets of maps must fall on page borders, so sizes are counted in pages of the running
    // system; page / 4 is the number of words in one.
    const long page = S_page_size();
    temp_file file(4 * page);
    S_newio_stream *stream = open_file(file);
    ASSERT_NE(stream, nullptr);
    int fd = S_newio_fileno(stream);

    s_mmap *map = alloc_mmap(4 * page, 3, S_MAP_PRIVATE, stream, fd, 0, file.path.c_str(), ev);
    EXPECT_EQ(map->kind, S_MAP_KIND_PRIVATE);
    EXPECT_STREQ(map->path, file.path.c_str());
    EXPECT_EQ(map->pid, static_cast<long>(getpid()));
    EXPECT_TRUE(in_map_table(map));
    // With pages of 4096 bytes this is word 1027, which lies in the second page and shows that
    // more than the first one is mapped.
    EXPECT_EQ(reinterpret_cast<int32_t *>(map->address)[page / 4 + 3], page / 4 + 3);

    // A private copy takes its own map, aligned down to the granularity.
    const long first = page / 4 + 4;  // 16 bytes into the second page
    s_object *x = vector_on(map, first, 10);
    incr_map_ref(x, get_frame_pointer(1, ev), ev);
    void *value = nullptr;
    // With 4096-byte pages the vector starts at byte 4112 of the file. The copy's offset is
    // rounded down to 4096, its length is 10 * 4 bytes plus the 16 skipped, 56 in all, and the
    // returned value pointer lies 16 bytes into the new map.
    s_mmap *copy = copy_mmap(map, x->value.Ptr, &value, 10, 4, ev);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->kind, S_MAP_KIND_COPY);
    EXPECT_EQ(copy->offset, page);
    EXPECT_EQ(copy->length, 40u + 16u);
    EXPECT_EQ(static_cast<char *>(value), copy->address + 16);
    EXPECT_EQ(static_cast<int32_t *>(value)[0], first);
    EXPECT_EQ(copy_mmap(copy, value, &value, 1, 4, ev), nullptr);  // no copy of a copy

    // An address 2 bytes into the map can't be the start of a 4-byte element.
    EXPECT_EQ(error_of(ev, [&] { copy_mmap(map, map->address + 2, &value, 1, 4, ev); }),
              "The asserted memory-mapped value pointer is not properly aligned");
    // Here 4 * page elements of 4 bytes would need 16 pages where only 4 are mapped. This case
    // warns, unlike the misaligned pointer above, which is an error.
    EXPECT_EQ(warning_of(ev, [&] { copy_mmap(map, map->address, &value, 4 * page, 4, ev); }),
              "a mapped object points outside the mapped pages: map ignored");
    // A different process number stands for a map inherited from another process; it is set back
    // afterwards so that the map can be used and released again.
    map->pid++;
    EXPECT_EQ(error_of(ev, [&] { copy_mmap(map, x->value.Ptr, &value, 1, 4, ev); }),
              "Stale memory map of \"" + file.path + "\" (not from current process)");
    map->pid--;

    // Dropping the copy leaves the file open for the first map; dropping
    // that one too hands the stream back, and the I/O layer closes it, since
    // no connection holds the descriptor.
    s_object *y = vector_on(copy, 0, 10);
    // The helper pointed y at the start of the copy's map, but the copied data begin 16 bytes in,
    // after the rounding.
    y->value.Ptr = value;
    EXPECT_EQ(decr_map_ref(y, 1, 1, ev), 1);
    EXPECT_TRUE(released_map_streams().empty());
    EXPECT_EQ(decr_map_ref(x, 1, 1, ev), 1);
    EXPECT_EQ(x->map, nullptr);
    close_released_streams(ev);
    EXPECT_FALSE(descriptor_open(fd));
    EXPECT_TRUE(released_map_streams().empty());
}

TEST_F(MmapTest, SharedMapsAreSharedByCopiesAndGrowWithTheFile) {
    const long page = S_page_size();
    temp_file file(2 * page);
    S_newio_stream *stream = open_file(file);
    ASSERT_NE(stream, nullptr);
    int fd = S_newio_fileno(stream);

    // Only the first of the file's two pages is mapped, which leaves a page for the vector to grow
    // into.
    s_mmap *map = alloc_mmap(page, 3, S_MAP_SHARED, stream, fd, 0, file.path.c_str(), ev);
    EXPECT_EQ(map->kind, S_MAP_KIND_SHARED);
    // Word 0 plays the stored length word; the vector starts at word 1.
    s_object *x = vector_on(map, 1, 4);
    incr_map_ref(x, get_frame_pointer(1, ev), ev);
    void *value = nullptr;
    // Sharing needs no second map: the same record and the same address come back.
    EXPECT_EQ(copy_mmap(map, x->value.Ptr, &value, 4, 4, ev), map);
    EXPECT_EQ(value, x->value.Ptr);

    // Growing past the mapped page maps the region again, longer.
    const long n = page / 4 + 10;
    // With 4096-byte pages n is 1034. The new region is the old one plus the 1030 added elements,
    // 4096 + 4120 = 8216 bytes.
    EXPECT_EQ(set_length_mapped(x, n, ev), 1);
    ASSERT_NE(x->map, nullptr);
    // The old record is replaced, so the variable map must not be used after this point. The
    // single reference carries over to the new one.
    EXPECT_NE(x->map, map);
    EXPECT_EQ(x->map->length, static_cast<size_t>(page + (n - 4) * 4));
    EXPECT_EQ(x->map->refCount, 1);
    EXPECT_TRUE(in_map_table(x->map));
    EXPECT_EQ(x->length, n);
    // The vector starts at word 1, so its last element is word n of the file, which holds the
    // value n.
    EXPECT_EQ(x->value.Long[n - 1], n);  // reads the second page of the file
    EXPECT_EQ(file.word(0), n);          // the length word follows the object
    EXPECT_TRUE(descriptor_open(fd));

    // Shrinking also returns 1 and updates the stored length word.
    EXPECT_EQ(set_length_mapped(x, 3, ev), 1);
    EXPECT_EQ(x->length, 3);
    EXPECT_EQ(file.word(0), 3);
    EXPECT_EQ(error_of(ev, [&] { set_length_mapped(x, -1, ev); }),
              "Invalid length specified to set_length_mapped: -1");

    // The private form of a shared map is a new map of the same region.
    s_object *p = unshare_direct_vector(x);
    // The new object belongs to no frame yet. It shows the same values at another address, so
    // writing to one does not change the other.
    EXPECT_EQ(p->frame, nullptr);
    EXPECT_EQ(p->map->kind, S_MAP_KIND_PRIVATE);
    EXPECT_EQ(p->value.Long[0], x->value.Long[0]);
    EXPECT_NE(p->value.Long, x->value.Long);
    // A private map does not grow.
    EXPECT_EQ(set_length_mapped(p, n + 100, ev), 0);
    EXPECT_EQ(error_of(ev, [&] { unshare_direct_vector(p); }),
              "object is not a shared mmapped object");
    EXPECT_EQ(decr_map_ref(p, 1, 1, ev), 1);
    // Both maps stand on the same stream, so the file can be closed only after this second
    // release.
    EXPECT_EQ(decr_map_ref(x, 1, 1, ev), 1);
    close_released_streams(ev);
    EXPECT_FALSE(descriptor_open(fd));
}

TEST_F(MmapTest, StreamsHandedBackAreClosedOnceAndOnlyWhenNoConnectionHoldsThem) {
    const long page = S_page_size();
    temp_file file(page);
    // Held by a connection (a tagged descriptor): the drain leaves it open.
    S_newio_stream *held = open_file(file);
    int held_fd = S_newio_fileno(held);
    // A nonzero tag marks the descriptor as belonging to a connection; setting it to 0 at the end
    // takes the mark away.
    set_descriptor_tag(held_fd, 7);
    // Closed by its owner before the drain: the drain must not close it again.
    S_newio_stream *closed = open_file(file);
    // Left alone: the drain closes it.
    S_newio_stream *alone = open_file(file);
    int alone_fd = S_newio_fileno(alone);
    for (S_newio_stream *stream : {held, closed, alone}) {
        s_mmap *map = alloc_mmap(page, 1, S_MAP_PRIVATE, stream, S_newio_fileno(stream), 0, file.path.c_str(), ev);
        // This undoes the mapping and hands the stream back, but leaves the record itself
        // allocated, so the record is freed separately.
        no_longer_need_map(map, ev);
        S_ok_free(map, ev);
    }
    EXPECT_EQ(released_map_streams().size(), 3u);
    ok_close(closed, 1, ev);
    // Closing the stream also takes it off the list. Its descriptor number may soon belong to
    // another file, which a second close would hit.
    EXPECT_EQ(released_map_streams().size(), 2u);
    close_released_streams(ev);
    // The list is emptied completely, the held stream included, although that one stays open and
    // is closed by the test itself.
    EXPECT_TRUE(released_map_streams().empty());
    EXPECT_FALSE(descriptor_open(alone_fd));
    EXPECT_TRUE(descriptor_open(held_fd));
    set_descriptor_tag(held_fd, 0);
    ok_close(held, 1, ev);
}

TEST_F(MmapTest, ClosingAFileUndoesItsMaps) {
    const long page = S_page_size();
    temp_file file(2 * page);
    S_newio_stream *stream = open_file(file);
    int fd = S_newio_fileno(stream);
    s_mmap *a = alloc_mmap(page, 3, S_MAP_PRIVATE, stream, fd, 0, file.path.c_str(), ev);
    s_mmap *b = alloc_mmap(page, 3, S_MAP_PRIVATE, stream, fd, page, file.path.c_str(), ev);
    // Two maps with seven strings each make 14.
    EXPECT_EQ(s_dump_map(blt_in_TRUE)->length, 14);
    // The maps are found by their descriptor. Their records stay allocated, so the checks below
    // can still read them, and they are freed afterwards; the stream is not closed either.
    close_file_maps(fd, ev);
    EXPECT_FALSE(in_map_table(a));
    EXPECT_FALSE(in_map_table(b));
    EXPECT_EQ(s_dump_map(blt_in_TRUE)->length, 0);
    S_ok_free(a, ev);
    S_ok_free(b, ev);
    ok_close(stream, 1, ev);
}

TEST_F(MmapTest, FreeLocalMapsWarnsAboutMapsOfOtherFrames) {
    int32_t data[1] = {0};
    s_object *x = s_direct_map(data, S_MODE_INT, 1, nullptr, ev);
    index_table *t = index_table_alloc(0, 1.5, 1, ev);
    // The map is entered by hand into a table that is then released as frame 2's, while the map
    // itself says frame 1.
    index_enter(reinterpret_cast<long>(data), t, -1, reinterpret_cast<long>(x->map), ev);
    x->map->frame = 1;
    EXPECT_EQ(warning_of(ev, [&] { free_local_maps(t, 2, ev); }),
              "internal error: map in table for frame 2 belongs to frame 1");
    // The mismatched map was only reported and not released, so x can still give it up in the
    // normal way.
    EXPECT_EQ(decr_map_ref(x, 1, 1, ev), 1);
}

}  // namespace
