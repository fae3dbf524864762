// Tests of the connection switchboard S_pipe: temporaries, writing and
// reading lines, closing one direction at a time, open tests, seeking,
// flushing names that are not open and the unknown index.
#include "io_layer.h"

#include "capture.h"

#include "core/core.h"
#include "io/connections.h"
#include "io/switchboard.h"
#include "storage/storage.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using kelb_test::LayerTest;

// Fixture that calls S_pipe directly, with the operation chosen by ev->internal_index and the
// arguments packed into one list. In the calls below 10 opens, 3 closes, 7 asks whether a
// direction is open, 1 writes, 2 reads lines and 6 seeks.
class SwitchboardTest : public LayerTest {
  protected:
    io_test::scratch_dir dir;
    void SetUp() override {
        LayerTest::SetUp();
    }
    s_object *args(std::vector<s_object *> v) {
        s_object *l = alcvec(S_MODE_LIST, static_cast<long>(v.size()), ev);
        for (size_t i = 0; i < v.size(); i++) l->value.tree[i] = v[i];
        return l;
    }
    // S_pipe reads its operation from the evaluator, so the index is set just before the call and
    // put back to 0 after it. An error thrown by S_pipe skips that reset, which is why error_of
    // repeats it.
    s_object *pipe(long index, std::vector<s_object *> v) {
        ev->internal_index = index;
        s_object *r = S_pipe(nullptr, args(v), ev);
        ev->internal_index = 0;
        return r;
    }
    // Expects the call to fail and returns the message left in ev->last_message. A call that
    // succeeds gives "<no error>", so a comparison with a real message still fails.
    std::string error_of(long index, std::vector<s_object *> v) {
        try {
            pipe(index, v);
        } catch (const s_restart_exception &) {
            ev->internal_index = 0;
            return ev->last_message ? ev->last_message : "?";
        }
        return "<no error>";
    }
    s_object *text(const std::string &s) { return STRING_VECTOR(c_s_cpy(s.c_str(), ev), ev); }
    s_object *integer(long v) {
        s_object *x = alcvec(S_MODE_INT, 1, ev);
        x->value.Long[0] = static_cast<int32_t>(v);
        return x;
    }
    // Component 0 of a connection object holds its description. Anything but a non-empty character
    // vector there gives an empty string.
    std::string description(s_object *con) {
        s_object *d = con->value.tree[0];
        return d && d->mode == S_MODE_CHAR && d->length > 0 ? d->value.String[0] : "";
    }
};

TEST_F(SwitchboardTest, TemporariesAndRefusedPipes) {
    s_object *tmp = pipe(10, {});
    EXPECT_EQ(description(tmp), "<temporary>");
    s_connection rec{};
    as_s_connection(&rec, tmp, ev);
    s_connection *live = lookup_connection(&rec, ev);
    // The assertion stops the test here, since the next check dereferences the pointer.
    ASSERT_NE(live, nullptr);
    EXPECT_STREQ(live->description, "<temporary>");
    const char *name = temp_file_name();
    struct stat st;
    EXPECT_TRUE(!name || stat(name, &st) != 0);  // gone by name, open by descriptor
    EXPECT_EQ(pipe(3, {tmp, text("rw")}), blt_in_TRUE);
    EXPECT_EQ(error_of(0, {text(""), text("r")}), "Only files, fifos can be made as temporaries, not pipes");
}

TEST_F(SwitchboardTest, LinesOutAndBack) {
    std::string path = dir.file("lines");
    pipe(1, {text("a"), text(path), text("\n")});
    io_test::write_file(path, "one\ntwo\nthree\n");
    s_object *all = pipe(2, {text(path), integer(-1), blt_in_FALSE});
    ASSERT_EQ(all->length, 3);
    EXPECT_STREQ(all->value.String[2], "three");
    // The file holds three lines and five are asked for. With FALSE as third argument the shortage
    // is an error; with TRUE the three lines are returned.
    EXPECT_EQ(error_of(2, {text(path), integer(5), blt_in_FALSE}), "asked for 5 lines from command, got 3");
    EXPECT_EQ(pipe(2, {text(path), integer(5), blt_in_TRUE})->length, 3);
    EXPECT_EQ(error_of(2, {text(path)}), "Needed 3 arguments, got 1");
    pipe(1, {text("x"), text(path), text("|")});
    // The separator is written after the single string, giving "x|". Nothing of the three earlier
    // lines remains, so this write replaces the contents and does not append.
    EXPECT_EQ(io_test::read_file(path), "x|");
}

TEST_F(SwitchboardTest, ClosingOneDirectionAtATime) {
    std::string path = dir.file("both");
    io_test::write_file(path, "data\n");
    s_object *con = pipe(10, {text(path), text("r+")});
    // "r+" opens both directions. Closing "r" gives FALSE because writing is still open; closing
    // "w" then gives TRUE as nothing is left, and the last open test gives FALSE.
    EXPECT_EQ(pipe(7, {con, text("r")}), blt_in_TRUE);
    EXPECT_EQ(pipe(3, {con, text("r")}), blt_in_FALSE);
    EXPECT_EQ(pipe(3, {con, text("w")}), blt_in_TRUE);
    EXPECT_EQ(pipe(7, {con, text("")}), blt_in_FALSE);

    std::string ro = dir.file("ro");
    io_test::write_file(ro, "x\n");
    s_object *reader = pipe(10, {text(ro), text("r")});
    // Asking for "rw" needs both directions, so a reader opened with "r" answers FALSE even though
    // "r" alone answers TRUE.
    EXPECT_EQ(pipe(7, {reader, text("rw")}), blt_in_FALSE);
    EXPECT_EQ(pipe(7, {reader, text("r")}), blt_in_TRUE);
    // Closing by a name that was never opened gives a connection object, not a logical.
    s_object *closed = pipe(3, {text(dir.file("never-opened"))});
    EXPECT_TRUE(is_connection_object(closed, ev));
    EXPECT_EQ(pipe(51, {text(dir.file("never-opened"))}), blt_in_FALSE);
    EXPECT_EQ(pipe(3, {reader, text("r")}), blt_in_TRUE);
}

// open(con) on the value of a variable: the variable's binding counts the
// components, so open and close change them in place and never swap them.
TEST_F(SwitchboardTest, OpeningAConnectionKeepsItsComponents) {
    std::string path = dir.file("kept");
    io_test::write_file(path, "x\n");
    s_object *con = pipe(10, {text(path)});
    ASSERT_EQ(con->length, 3);
    // Keeps the component pointers themselves, so the loop below checks identity and not equal
    // contents.
    std::vector<s_object *> parts(con->value.tree, con->value.tree + 3);
    pipe(40, {con, text("r"), blt_in_TRUE});
    EXPECT_EQ(pipe(7, {con, text("r")}), blt_in_TRUE);
    pipe(3, {con, text("r")});
    ASSERT_EQ(con->length, 3);
    for (long i = 0; i < 3; i++) EXPECT_EQ(con->value.tree[i], parts[static_cast<size_t>(i)]) << i;
    EXPECT_STREQ(con->value.tree[2]->value.String[0], "r");
}

TEST_F(SwitchboardTest, SeekingAndErrors) {
    std::string path = dir.file("seek");
    io_test::write_file(path, "0123456789\n");
    s_object *con = pipe(10, {text(path), text("r")});
    s_object *none = alcvec(S_MODE_INT, 0, ev);
    // A zero-length position only queries: it reports 0 after opening and 4 once the position has
    // been set to 4.
    EXPECT_EQ(pipe(6, {con, none, text("r")})->value.Long[0], 0);
    pipe(6, {con, integer(4), text("r")});
    EXPECT_EQ(pipe(6, {con, none, text("r")})->value.Long[0], 4);
    EXPECT_EQ(error_of(6, {con, integer(-1), text("r")}), "Invalid seek position, must be integer >=0");
    EXPECT_EQ(error_of(6, {con, integer(1), text("x")}), "invalid mode for seek: \"x\"");
    EXPECT_EQ(pipe(9, {con})->value.Long[0], 0);
    EXPECT_EQ(error_of(77, {}), "Invalid index (77) to S_pipe internal code");
    EXPECT_EQ(error_of(3, {integer(1)}), "only connection objects or character strings meaningful objects");
    // The refused calls above leave the connection open, so it is closed here.
    pipe(3, {con, text("r")});
}

}  // namespace
