// Dumping objects of an attached database to a file and restoring them into
// it: the dump text, the warning for a missing name, the meta-data code
// check, and the restored object read back from the database.
#include "db_fixture.h"

#include "db/dbread.h"
#include "db/dump_restore.h"
#include "language/language.h"

#include <fstream>
#include <sstream>

namespace {

using namespace db_test;

class DumpDbTest : public DbTest {
  protected:
    temp_dir dir;
    std::string slurp(const std::string &file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(DumpDbTest, DumpAndRestoreThroughTheWorkingDatabase) {
    long db = attach_chapter(dir.chapter("work"), 1);
    db_put_data("a", db, num({1}), ev);
    db_put_data("b", db, chr({"x"}), ev);
    std::string file = dir.path + "/d.S";
    s_object *one = ints({1});
    data_dump(text(file.c_str()), chr({"a", "nosuch", "b"}), one, ints({0}), blt_in_FALSE,
              blt_in_FALSE, blt_in_NULL);
    EXPECT_EQ(slurp(file),
              "## Dump S Version 4 Dump ##\na\nnumeric\nnumeric\n1\n1\nb\ncharacter\ncharacter\n1\nx\n");
    EXPECT_EQ(kelb_test::queued_warning_count(), 1);
    EXPECT_STREQ(kelb_test::queued_warning_text(0), "Couldn't find \"nosuch\" to dump");
    kelb_test::clear_queued_warnings();

    EXPECT_EQ(error_of(ev, [&] {
                  data_dump(text(file.c_str()), chr({"a"}), one, ints({3}), blt_in_FALSE, blt_in_FALSE,
                            blt_in_NULL);
              }),
              "Invalid code for meta-data: 3 (must be 0=regular or 1=meta)");

    std::ofstream(file, std::ios::binary) << DUMP_HEADER_REGULAR << "\nm\nnumeric\nnumeric\n1\n2.5\n";
    EXPECT_EQ(data_restore(text(file.c_str()), blt_in_FALSE, one)->mode, S_MODE_CHAR);
    s_object *m = read_data("m", 0, 1, ev->cur_frame, db, 0, nullptr, ev, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->value.Double[0], 2.5);
}

}  // namespace
