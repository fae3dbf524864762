// Raw binary I/O and descriptor connections: round trips, sizes that are
// not a multiple of the element size, refused modes, push-back text, and
// the arguments of S_fd_connection.
#include "capture.h"

#include "io_layer.h"
#include "io/connections.h"
#include "io/rawio.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using io_test::scratch_dir;

namespace {

class RawIoTest : public kelb_test::LayerTest {
  protected:
    scratch_dir dir;
    void SetUp() override {
        LayerTest::SetUp();
        connection_init(ev);
        kelb_test::clear_queued_warnings();
        ev->options->warn = 0;
    }
    void TearDown() override {
        kelb_test::clear_queued_warnings();
        ev->internal_index = 0;
        LayerTest::TearDown();
        // Clearing the frames drops the maps the reads made; their streams
        // are closed here, as at a task's end, and not left to the next test.
        close_released_streams(ev);
    }
    s_object *list_of(std::initializer_list<s_object *> v) {
        s_object *l = alcvec(S_MODE_LIST, static_cast<long>(v.size()), ev);
        long i = 0;
        for (s_object *x : v) l->value.tree[i++] = x;
        return l;
    }
    s_object *integer(long v) {
        s_object *x = alcvec(S_MODE_INT, 1, ev);
        x->value.Long[0] = static_cast<int32_t>(v);
        return x;
    }
    s_object *path(const std::string &name) { return STRING_VECTOR(c_s_cpy(dir.file(name).c_str(), ev), ev); }
    s_object *call(long index, s_object *args) {
        ev->internal_index = index;
        return S_raw_io(nullptr, args, ev);
    }
    template <typename F>
    std::string error_of(F f) {
        return kelb_test::error_of(ev, f);
    }
    std::string last_warning() {
        long n = kelb_test::queued_warning_count();
        return n > 0 ? kelb_test::queued_warning_text(n - 1) : "";
    }
};

TEST_F(RawIoTest, ThreeDoublesRoundTrip) {
    s_object *x = alcvec(S_MODE_DOUBLE, 3, ev);
    x->value.Double[0] = 1.5;
    x->value.Double[1] = -2;
    x->value.Double[2] = 1e300;
    call(1, list_of({x, path("d")}));
    EXPECT_EQ(io_test::read_file(dir.file("d")).size(), 24u);
    s_object *r = call(0, list_of({path("d"), alcvec(S_MODE_DOUBLE, 0, ev), integer(-1)}));
    ASSERT_EQ(r->length, 3);
    EXPECT_EQ(r->value.Double[0], 1.5);
    EXPECT_EQ(r->value.Double[1], -2);
    EXPECT_EQ(r->value.Double[2], 1e300);
}

TEST_F(RawIoTest, SizeNotAMultipleWarns) {
    io_test::write_file(dir.file("odd"), std::string(25, '\0'));
    s_object *r = call(0, list_of({path("odd"), alcvec(S_MODE_DOUBLE, 0, ev), integer(-1)}));
    EXPECT_EQ(r->length, 3);
    EXPECT_EQ(last_warning(),
              "File size (25) not a multiple of data size (8) for mode \"numeric\"; last data will be lost");
}

TEST_F(RawIoTest, RefusedModesAndIndices) {
    io_test::write_file(dir.file("c"), "abcdefgh");
    EXPECT_EQ(error_of([&] { call(0, list_of({path("c"), alcvec(S_MODE_CHAR, 0, ev), integer(-1)})); }),
              "Illegal mode (character) for raw I/O");
    EXPECT_EQ(error_of([&] { call(0, list_of({path("c"), alcvec(S_MODE_LIST, 0, ev), integer(-1)})); }),
              "Illegal mode (list) for raw I/O");
    EXPECT_EQ(error_of([&] { call(7, list_of({path("c")})); }),
              "invalid index (7) to .Internal for \"S_raw_io\"");
}

TEST_F(RawIoTest, PushBackComesFirst) {
    io_test::write_file(dir.file("p"), "IJKLMNOPQRSTUVWX");
    s_connection *c = open_path_connection(dir.file("p").c_str(), "file", "rb", 1, ev);
    push_back_text("ABCDEFGH", c, 0, 0, ev);
    s_object *con = connection_to_object(c, ev);
    s_object *r = call(0, list_of({con, alcvec(S_MODE_DOUBLE, 0, ev), integer(-1)}));
    ASSERT_EQ(r->length, 3);
    const char *bytes = reinterpret_cast<const char *>(r->value.Double);
    EXPECT_EQ(std::string(bytes, 24), "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(c->back_count, 0);
    close_connection(c, ev);
}

TEST_F(RawIoTest, DescriptorConnections) {
    s_object *m = STRING_VECTOR("w", ev);
    s_object *yes = alcvec(S_MODE_LGL, 1, ev);
    yes->value.Long[0] = 1;
    EXPECT_EQ(error_of([&] { S_fd_connection(integer(-1), m, yes); }),
              "Illegal value for the file descriptor, fd=-1.");
    EXPECT_EQ(error_of([&] { S_fd_connection(STRING_VECTOR("1", ev), m, yes); }),
              "First argument must be the integer file descriptor.");
    EXPECT_EQ(error_of([&] { S_fd_connection(integer(1), integer(1), yes); }),
              "The open argument must be a character string.");
    EXPECT_EQ(error_of([&] { S_fd_connection(integer(1), m, integer(1)); }),
              "The blocking argument must be a logical value.");
    int fd = ::open(dir.file("fd").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 3);
    s_object *obj = S_fd_connection(integer(fd), m, yes);
    s_connection rec;
    as_s_connection(&rec, obj, ev);
    s_connection *live = lookup_connection(&rec, ev);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->state, CON_STATE_WRITE);
    EXPECT_EQ(std::string(live->description), "fd=" + std::to_string(fd));
}

// A forced map maps the file from the stream's position when that is a
// multiple of the data size; elsewhere the values are read from there, with
// a warning, rather than taken from another offset.  Asked for all (a count
// of -1), it takes every item to the end of the file and moves there.
TEST_F(RawIoTest, AForcedMapStartsAtTheStreamsPosition) {
    std::string bytes;
    for (int32_t k = 1; k <= 8; k++) bytes.append(reinterpret_cast<const char *>(&k), sizeof k);
    struct row {
        long skip, count, got;
        bool mapped;
        const char *warning;
    } rows[] = {
        {0, 3, 3, true, ""},
        {8, 3, 3, true, ""},
        {2, 3, 3, false, "Can't memory map: position 2 not a multiple of the data size (will read without mapping)"},
        {0, -1, 8, true, ""},
        {8, -1, 6, true, ""},
    };
    for (const row &r : rows) {
        kelb_test::clear_queued_warnings();
        std::string where = std::to_string(r.skip) + ", " + std::to_string(r.count);
        // A file of its own for each: the map keeps its connection open.
        std::string name = dir.file("ints" + std::to_string(r.skip) + "_" + std::to_string(r.count));
        io_test::write_file(name, bytes);
        s_connection *c = open_path_connection(name.c_str(), "file", "rb", 1, ev);
        s_object *con = connection_to_object(c, ev);
        if (r.skip > 0) call(0, list_of({con, alcvec(S_MODE_RAW, 0, ev), integer(r.skip)}));
        s_object *x = call(3, list_of({con, alcvec(S_MODE_INT, 0, ev), integer(r.count)}));
        ASSERT_EQ(x->length, r.got) << where;
        EXPECT_EQ(x->map != nullptr, r.mapped) << where;
        size_t taken = static_cast<size_t>(r.got) * sizeof(int32_t);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(x->value.Long), taken),
                  bytes.substr(static_cast<size_t>(r.skip), taken))
            << where;
        EXPECT_EQ(con_seek(c, 0, SEEK_CUR, 1, ev), r.skip + static_cast<long>(taken)) << where;
        EXPECT_EQ(last_warning(), r.warning) << where;
    }
}

// Reads in a row go on where the last one stopped, whether they map the
// file or read it, and the position reported after each is the same: the
// end once fewer items were left than asked, with only the whole ones
// given and a warning.  The file holds the integers 1 to 5 and 2 bytes more.
TEST_F(RawIoTest, SuccessiveReadsMappedOrNotMoveAlike) {
    std::string bytes;
    for (int32_t k = 1; k <= 5; k++) bytes.append(reinterpret_cast<const char *>(&k), sizeof k);
    bytes.append("\x7f\x7f");
    struct step {
        long count;
        std::vector<int32_t> values;
        long position;
        const char *warning;
    } steps[] = {
        {2, {1, 2}, 8, ""},
        {2, {3, 4}, 16, ""},
        {0, {}, 16, ""},
        {1, {5}, 20, ""},
        {-1, {}, 20, "File size (2) not a multiple of data size (4) for mode \"integer\"; last data will be lost"},
        {2, {}, 22, "Asked for 2 items of mode \"integer\" (4 bytes each); only got 0"},
    };
    // Which index each step uses: read, map, or the two in turn.
    struct run {
        const char *name;
        long indices[2];
    } runs[] = {{"read", {0, 0}}, {"map", {3, 3}}, {"map then read", {3, 0}}, {"read then map", {0, 3}}};
    for (const run &r : runs) {
        std::string name = dir.file(std::string("seq ") + r.name);
        io_test::write_file(name, bytes);
        s_connection *c = open_path_connection(name.c_str(), "file", "rb", 1, ev);
        s_object *con = connection_to_object(c, ev);
        bool mapped_any = false;
        for (size_t i = 0; i < std::size(steps); i++) {
            const step &s = steps[i];
            long index = r.indices[i % 2];
            kelb_test::clear_queued_warnings();
            s_object *x = call(index, list_of({con, alcvec(S_MODE_INT, 0, ev), integer(s.count)}));
            std::string where = std::string(r.name) + ", step " + std::to_string(i + 1);
            ASSERT_EQ(x->length, static_cast<long>(s.values.size())) << where;
            for (size_t k = 0; k < s.values.size(); k++) EXPECT_EQ(x->value.Long[k], s.values[k]) << where;
            EXPECT_EQ(last_warning(), s.warning) << where;
            EXPECT_EQ(con_seek(c, 0, SEEK_CUR, 1, ev), s.position) << where;
            EXPECT_EQ(x->map != nullptr, index == 3) << where;
            mapped_any |= x->map != nullptr;
        }
        // A map keeps its connection open until the maps are dropped.
        if (!mapped_any) close_connection(c, ev);
    }
}

// Asked for more than is left, a map takes the whole items up to the end
// and warns as a read does; it never reaches past the end of the file.
TEST_F(RawIoTest, AMapShortOfTheEndTakesOnlyWhatIsThere) {
    std::string bytes;
    for (int32_t k = 1; k <= 3; k++) bytes.append(reinterpret_cast<const char *>(&k), sizeof k);
    for (long index : {0L, 3L}) {
        kelb_test::clear_queued_warnings();
        std::string name = dir.file("short" + std::to_string(index));
        io_test::write_file(name, bytes);
        s_connection *c = open_path_connection(name.c_str(), "file", "rb", 1, ev);
        s_object *con = connection_to_object(c, ev);
        call(0, list_of({con, alcvec(S_MODE_INT, 0, ev), integer(1)}));
        s_object *x = call(index, list_of({con, alcvec(S_MODE_INT, 0, ev), integer(100000)}));
        ASSERT_EQ(x->length, 2) << index;
        EXPECT_EQ(x->value.Long[0], 2) << index;
        EXPECT_EQ(x->value.Long[1], 3) << index;
        EXPECT_EQ(last_warning(), "Asked for 100000 items of mode \"integer\" (4 bytes each); only got 2") << index;
        EXPECT_EQ(con_seek(c, 0, SEEK_CUR, 1, ev), 12) << index;
        if (!x->map) close_connection(c, ev);
    }
}

// A descriptor the standard output holds is served through a copy of it,
// which the close gives back; the standard output stays open throughout.
TEST_F(RawIoTest, DescriptorOfAStandardConnection) {
    s_object *yes = alcvec(S_MODE_LGL, 1, ev);
    yes->value.Long[0] = 1;
    s_object *obj = S_fd_connection(integer(1), STRING_VECTOR("w", ev), yes);
    s_connection rec;
    as_s_connection(&rec, obj, ev);
    s_connection *live = lookup_connection(&rec, ev);
    ASSERT_NE(live, nullptr);
    int copy = live->write_fd;
    EXPECT_GT(copy, 2);
    EXPECT_EQ(std::string(live->description), "fd=1");
    EXPECT_TRUE(is_open_con(ev->stdout_connection, CON_WRITE, 0, ev));
    close_connection(live, ev);
    EXPECT_EQ(::fcntl(copy, F_GETFD), -1);
    EXPECT_TRUE(is_open_con(ev->stdout_connection, CON_WRITE, 0, ev));
}

}  // namespace
