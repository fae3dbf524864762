// Locale functions: querying and setting a category, the refused and the
// ignored category names, and the conventions of the current locale.
#include "language_fixture.h"
#include "language/locale.h"
#include "storage/storage.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

// Checks the locale functions against the C locale, which has the same conventions on each
// machine. The set helper passes copies of its texts to S_setlocale and hands back the resulting
// locale name, while S_localeconv is called directly. The locale belongs to the whole process, so
// TearDown puts C back before the base class cleans up.
class LocaleTest : public language_test::LanguageTest {
  protected:
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        LanguageTest::TearDown();
    }
    std::string set(const char *category, const char *locale) {
        char *c = c_s_cpy(category, ev);
        char *l = c_s_cpy(locale, ev);
        // Both arguments go by address, and the result must be the very pointer left in l:
        // EXPECT_EQ on two char pointers compares addresses, not text.
        char *r = S_setlocale(&c, &l);
        EXPECT_EQ(r, l);
        return r;
    }
};

TEST_F(LocaleTest, QueryAndSet) {
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(set("LC_NUMERIC", "GET_LOCALE"), "C");
    EXPECT_EQ(set("LC_NUMERIC", "GET_LOCALE"), "C");  // unchanged by the query
    EXPECT_EQ(set("LC_TIME", "C"), "C");
    EXPECT_EQ(set("LC_COLLATE", "no-such-locale"), "");  // refused by the runtime
}

TEST_F(LocaleTest, CategoryNames) {
    try {
        set("LC_PAPER", "C");
        // ADD_FAILURE records the failure and goes on, so the LC_MESSAGES half still runs.
        ADD_FAILURE() << "no error";
    } catch (const s_restart_exception &) {
        EXPECT_STREQ(ev->last_message,
                     "locale category must be LC_CTYPE, LC_NUMERIC, LC_TIME, LC_COLLATE, "
                     "LC_MONETARY, LC_MESSAGES, or LC_ALL");
    }
    ev->options->warn = 0;
    // The result is dropped: this call empties the queue, so that warnings[0] below comes from the
    // LC_MESSAGES call.
    kelb_test::queued_warnings();
    EXPECT_EQ(set("LC_MESSAGES", "C"), "");
    std::vector<std::string> warnings = kelb_test::queued_warnings();
    ASSERT_GE(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "locale category LC_MESSAGES not used on this machine");
}

TEST_F(LocaleTest, Conventions) {
    std::setlocale(LC_ALL, "C");
    s_object *r = S_localeconv();
    ASSERT_EQ(r->length, 2);
    // Two parallel vectors, values first and names second: entry i of one belongs to entry i of
    // the other.
    s_object *values = r->value.tree[0], *names = r->value.tree[1];
    ASSERT_EQ(values->length, 18);
    ASSERT_EQ(names->length, 18);
    EXPECT_STREQ(names->value.String[0], "decimal_point");
    EXPECT_STREQ(values->value.String[0], ".");
    EXPECT_STREQ(names->value.String[1], "thousands_sep");
    EXPECT_STREQ(values->value.String[1], "");  // unset text
    EXPECT_STREQ(names->value.String[10], "int_frac_digits");
    EXPECT_STREQ(values->value.String[10], "127");  // unset number
    EXPECT_STREQ(names->value.String[17], "n_sign_posn");
}

}  // namespace
