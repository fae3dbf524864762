// The all-or-nothing commit of a task: a process killed at chosen steps
// of a large commit, failures injected at every write, flush, rename and
// removal of a commit, and the journal a killed commit leaves carried out
// by the next process to lock the directory.
#include "db_fixture.h"

#include <memory>
#include <random>

#include "core/core.h"
#include "db/durable.h"
#include "db/search.h"

namespace {

using namespace db_test;

class CommitJournalTest : public ChapterTest {
  protected:
    void TearDown() override {
        durable_fail_nth(durable_step::write, 0, 0);
        ChapterTest::TearDown();
    }
    void attach() { db = attach_chapter(chapter, 1, "w"); }
    // The chapter in memory where the system offers it: a kill keeps what
    // the system holds and the failures are injected, so the disk adds
    // only time.
    std::string memory_root() {
        struct stat st;
        return ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    }
    void chapter_in_memory() {
        memory = std::make_unique<temp_dir>(memory_root());
        chapter = memory->chapter("work");
        data = chapter + "/.Data";
    }
    std::unique_ptr<temp_dir> memory;
    // Takes the directory's lock as the next process would.
    void lock_again() { dir_lock lock(data); }
    s_object *filled(double v, long length) {
        s_object *x = alcvec(S_MODE_DOUBLE, length, ev);
        for (long i = 0; i < length; i++) x->value.Double[i] = v;
        return x;
    }
    void kill_commits(bool images_in_journal);
    long db = -3;
};

// 200 kills at chosen steps of the commit of one task that reassigns 300
// objects and adds 1,500, each step a call by which the commit changes its
// directory (an open, write, rename, removal ...): the child ends itself as
// a kill would just before the step or, in half of the kills drawn once the
// commit point is found, half-way through it when it is a write.  After
// each, the chapter attached afresh (as the next session attaches it, which
// takes no lock unless a journal waits) lists and holds either every object
// of the task with its new value or none of them, and nothing else in the
// directory changed.  One step is the commit point: every kill before it
// leaves the old state and every kill after it the new, and half the kills
// fall on each side.  Once with the one flush of the file system, once with
// the files' images in the journal (which the next attach finds after every
// commit, and carries out).
TEST_F(CommitJournalTest, KilledTaskCommitsAllOrNothing) { kill_commits(false); }
TEST_F(CommitJournalTest, KilledTaskWithItsImagesInTheJournalCommitsAllOrNothing) { kill_commits(true); }

void CommitJournalTest::kill_commits(bool images_in_journal) {
    chapter_in_memory();
    attach();
    const int reassigned = 300, added = 1500;
    auto r_name = [](int i) { return "r" + std::to_string(i); };
    auto n_name = [](int i) { return "n" + std::to_string(i); };
    for (int i = 1; i <= reassigned; i++) db_put_data(r_name(i).c_str(), db, filled(0, 3), ev);
    db_put_data("keep", db, filled(42, 3), ev);
    // The one flush of the file system (no images in the journal), or the
    // journal's road, on any machine.
    failing_syncfs road(0, images_in_journal ? -1 : LONG_MAX);
    scoped_value<long> images(durable_journal_data_limit(), images_in_journal ? durable_journal_data_limit() : 0);
    skipped_flushes fast;  // a kill loses nothing the system holds
    double generation = 0;
    // The task committed by a child that ends at its step `kill_at` as
    // `how` says (kill_at 0: it commits whole and tells how many steps it
    // made).
    auto commit_in_child = [&](long kill_at, int how, long *steps) {
        pid_t child = -1;
        ASSERT_NO_FATAL_FAILURE(work_killed_at(
            data, kill_at, how,
            [&] {
                double v = generation + 1;
                for (int i = 1; i <= reassigned; i++) assign_top(r_name(i).c_str(), filled(v, 3));
                for (int i = 1; i <= added; i++) assign_top(n_name(i).c_str(), filled(v, 3));
                commit_assigns(0, ev);
            },
            steps, &child));
        // What the killed commit left names its process alone, so that the
        // sweep removes it whatever other process runs (a name read two
        // ways may name a live one too).
        char own[32];
        std::snprintf(own, sizeof own, "___%xj", unsigned(child));
        for (const std::string &dir : {data, data + "/__Meta"})
            for (const std::string &e : list_dir(dir))
                if (e.rfind("___", 0) == 0 && e != "___nonfi" && e.rfind("___commit", 0) != 0) {
                    ASSERT_EQ(e.rfind(own, 0), 0u) << "step " << kill_at << ": " << dir << "/" << e;
                    ASSERT_EQ(e.find_first_not_of("0123456789", std::strlen(own)), std::string::npos) << e;
                }
    };
    // The chapter as the next session finds it: the old state or the new.
    auto next_session = [&](const std::string &round, bool *is_new) {
        reset_search_list();
        attach();
        remove_dead_temporaries(data);
        auto listed = [&](const std::string &n) {
            return name_lookup(make_name(n.c_str(), ev), db_at(db)->table, nullptr) != 0;
        };
        double seen = stored_value(data + "/" + r_name(1));
        ASSERT_TRUE(seen == generation || seen == generation + 1) << round << ": " << seen;
        *is_new = seen == generation + 1;
        for (int i = 1; i <= reassigned; i++)
            ASSERT_EQ(stored_value(data + "/" + r_name(i)), seen) << round << " " << r_name(i);
        for (int i = 1; i <= added; i++) {
            ASSERT_EQ(stored_value(data + "/" + n_name(i)), *is_new ? seen : -1) << round << " " << n_name(i);
            ASSERT_EQ(listed(n_name(i)), *is_new) << round << " " << n_name(i);
        }
        ASSERT_EQ(stored_value(data + "/keep"), 42);
        // A journal of images may rest beside them (see DURABLE_DATA_JOURNAL).
        std::vector<std::string> entries;
        for (const std::string &e : list_dir(data))
            if (e != DURABLE_DATA_JOURNAL) entries.push_back(e);
        std::string others;
        for (const std::string &e : entries)
            if (!(e == "__Meta" || e == "keep" || e[0] == 'r' || (*is_new && e[0] == 'n'))) others += " " + e;
        ASSERT_EQ(entries.size(), size_t(reassigned + 1 + 1 + (*is_new ? added : 0))) << round << ":" << others;
        for (const std::string &e : entries)
            ASSERT_TRUE(e == "__Meta" || e == "keep" || e[0] == 'r' || (*is_new && e[0] == 'n')) << e;
        if (*is_new) {
            generation++;
            // The next task adds them again (the journal that rests gone
            // first, as any removal out of a commit makes it go).
            recover_commit_journal(data, true);
            for (int i = 1; i <= added; i++) QvUnlink((data + "/" + n_name(i)).c_str());
        }
    };
    long steps = 0;
    bool is_new = false;
    ASSERT_NO_FATAL_FAILURE(commit_in_child(0, FAULT_KILL, &steps));
    ASSERT_NO_FATAL_FAILURE(next_session("whole", &is_new));
    ASSERT_TRUE(is_new);
    // The steps of a commit as the killed ones find the chapter: after
    // another commit, whose journal of images may rest there.
    ASSERT_NO_FATAL_FAILURE(commit_in_child(0, FAULT_KILL, &steps));
    ASSERT_NO_FATAL_FAILURE(next_session("whole again", &is_new));
    ASSERT_TRUE(is_new);
    int kills = 0, before = 0, after = 0;
    auto killed_at = [&](long step, int how = FAULT_KILL) {
        kills++;
        ASSERT_NO_FATAL_FAILURE(commit_in_child(step, how, nullptr));
        std::string round = "step " + std::to_string(step) + (how == FAULT_KILL ? "" : " (torn)");
        ASSERT_NO_FATAL_FAILURE(next_session(round, &is_new));
        (is_new ? after : before)++;
    };
    // The commit point, found by halves: killed at last_old the old state
    // is left, at first_new the new one.
    long last_old = 1, first_new = steps;
    ASSERT_NO_FATAL_FAILURE(killed_at(last_old));
    ASSERT_FALSE(is_new);
    ASSERT_NO_FATAL_FAILURE(killed_at(first_new));
    ASSERT_TRUE(is_new);
    while (first_new - last_old > 1) {
        long step = last_old + (first_new - last_old) / 2;
        ASSERT_NO_FATAL_FAILURE(killed_at(step));
        (is_new ? first_new : last_old) = step;
    }
    std::mt19937 rng(2718);
    while (kills < 200) {
        bool late = kills % 2 == 0;
        long step = late ? first_new + long(rng() % unsigned(steps - first_new + 1))
                         : 1 + long(rng() % unsigned(last_old));
        ASSERT_NO_FATAL_FAILURE(killed_at(step, kills % 4 < 2 ? FAULT_KILL : FAULT_TORN_KILL));
        ASSERT_EQ(is_new, late) << "step " << step << " of " << steps << ", the commit point at " << first_new;
    }
    std::printf("commit of %d objects: %ld steps, the commit point at step %ld; %d kills before it, %d after\n",
                reassigned + added, steps, first_new, before, after);
}

// A failure injected at each call of each step of one commit (objects,
// a removal, a special name and a meta object): the commit
// either fails, is reported and leaves the old state whole, or (for a
// failure past the commit point) ends in the new state; never a mix.
TEST_F(CommitJournalTest, AFailureAtAnyStepLeavesTheOldStateOrTheNew) {
    const int n = 12, added = int(DURABLE_GROUP_FLUSH_MIN);
    auto v_name = [](int i) { return "v" + std::to_string(i); };
    auto w_name = [](int i) { return "w" + std::to_string(i); };
    chapter_in_memory();
    // The old state, copied for each trial.
    temp_dir base(memory_root());
    std::string origin = base.chapter("origin");
    {
        std::string saved = chapter;
        chapter = origin;
        attach();
        for (int i = 1; i <= n; i++) db_put_data(v_name(i).c_str(), db, filled(1, 4), ev);
        db_put_data("gone", db, filled(1, 4), ev);
        chapter = saved;
        reset_search_list();
    }
    // How the data of the files reach the disk: one flush of the file
    // system, their images in the journal, or a flush of each file.
    enum road { one_flush, journal, per_file };
    const char *road_names[] = {" (one flush) ", " (journal) ", " (per file) "};
    struct {
        durable_step step;
        const char *label;
        road how;
    } cases[] = {
        {durable_step::write, "write", one_flush},   {durable_step::write, "write", journal},
        {durable_step::write, "write", per_file},    {durable_step::sync, "sync", one_flush},
        {durable_step::sync, "sync", journal},       {durable_step::sync, "sync", per_file},
        {durable_step::rename, "rename", one_flush}, {durable_step::rename, "rename", journal},
        {durable_step::rename, "rename", per_file},  {durable_step::unlink, "unlink", one_flush},
        {durable_step::unlink, "unlink", journal},
    };
    skipped_flushes fast;  // the failures come from the injection, not the disk
    for (auto [step, label, how] : cases) {
        failing_syncfs flushes(0, how == one_flush ? LONG_MAX : -1);
        scoped_value<long> images(durable_journal_data_limit(), how == journal ? durable_journal_data_limit() : 0);
        int failed_whole = 0;
        for (long nth = 1;; nth++) {
            SCOPED_TRACE(std::string(label) + road_names[how] + std::to_string(nth));
            reset_search_list();
            std::system(("rm -rf '" + chapter + "' && cp -a '" + origin + "' '" + chapter + "'").c_str());
            attach();
            for (int i = 1; i <= n; i++) assign_top(v_name(i).c_str(), filled(2, 4));
            for (int i = 1; i <= added; i++) assign_top(w_name(i).c_str(), filled(2, 4));
            assign_top("Upper", filled(2, 4));  // a special name: the special-names file changes too
            // A class definition of the task: its meta data commit with its objects.
            db_put_data("C#m", search_meta_db(0, ev), filled(2, 4), ev);
            ev->internal_index = 0;
            S_remove(nullptr, list({chr({"gone"}), ints({0})}), ev);
            kelb_test::clear_queued_warnings();
            durable_fail_nth(step, nth, EIO);
            std::string message = error_of(ev, [&] { commit_assigns(0, ev); });
            kelb_test::clear_queued_warnings();
            bool reached = !durable_failure_pending();
            durable_fail_nth(step, 0, 0);
            lock_again();
            bool is_new = stored_value(data + "/v1") == 2;
            for (int i = 1; i <= n; i++) ASSERT_EQ(stored_value(data + "/" + v_name(i)), is_new ? 2 : 1) << i;
            for (int i = 1; i <= added; i++) ASSERT_EQ(stored_value(data + "/" + w_name(i)), is_new ? 2 : -1) << i;
            ASSERT_EQ(exists(data + "/gone"), !is_new);
            // Upper's file is the one the special-names file names (a failed
            // commit may have used up a file number).
            std::string names;
            if (exists(data + "/___nonfi")) {
                bytes b = read_file(data + "/___nonfi");
                names.assign(b.begin(), b.end());
            }
            std::string upper;
            for (const std::string &e : list_dir(data)) {
                // Nothing is left behind: no temporary, no journal but one of
                // images that rests once the names are made.
                ASSERT_TRUE(e.rfind("___", 0) != 0 || e == "___nonfi" || (is_new && e == DURABLE_DATA_JOURNAL)) << e;
                if (e.rfind("__", 0) == 0 && e != "__Meta" && e != "___nonfi") upper = e;
            }
            ASSERT_EQ(names, is_new ? "\"Upper\"\n\"" + upper + "\"\n" : "");
            if (is_new) {
                ASSERT_EQ(stored_value(data + "/" + upper), 2);
            }
            ASSERT_EQ(upper.empty(), !is_new);
            std::string meta_file;
            for (const std::string &e : list_dir(data + "/__Meta")) {
                ASSERT_TRUE(e.rfind("___", 0) != 0 || e == "___nonfi") << e;
                if (e.rfind("__", 0) == 0 && e != "___nonfi") meta_file = e;
            }
            ASSERT_EQ(meta_file.empty(), !is_new);
            if (is_new) {
                ASSERT_EQ(stored_value(data + "/__Meta/" + meta_file), 2);
            }
            if (!is_new) {
                // The old state is whole only after a failure, and the task is told.
                ASSERT_TRUE(reached);
                ASSERT_NE(message, "(no error)");
                failed_whole++;
            }
            if (!reached) {
                ASSERT_TRUE(is_new);
                ASSERT_EQ(message, "(no error)");
                break;
            }
        }
        // Every step but the removal can fail before the commit point.
        if (step != durable_step::unlink) {
            EXPECT_GT(failed_whole, 0) << label;
        }
    }
}

// The journal a process killed past the commit point leaves is carried
// out by the next lock; one that is not whole is dropped, its
// temporaries left to the sweep.
TEST_F(CommitJournalTest, TheNextLockCarriesOutAWholeJournal) {
    write_text(data + "/x", "old x");
    write_text(data + "/y", "old y");
    write_text(data + "/___7fffffffj1", "new x");
    write_text(data + "/___7fffffffj2", "new z");
    const std::string journal = data + "/" + DURABLE_JOURNAL;
    auto text_of = [](const std::string &path) {
        bytes b = read_file(path);
        return std::string(b.begin(), b.end());
    };
    // Not whole: the end line is missing.
    write_text(journal, "S commit journal\nr 13:___7fffffffj1 1:x\n");
    lock_again();
    EXPECT_FALSE(exists(journal));
    EXPECT_EQ(text_of(data + "/x"), "old x");
    EXPECT_FALSE(exists(data + "/___7fffffffj1"));  // swept: its process is gone
    // Whole, and half done already: the first rename was made.
    write_text(data + "/x", "new x");
    write_text(data + "/___7fffffffj2", "new z");
    write_text(journal, "S commit journal\nr 13:___7fffffffj1 1:x\nr 13:___7fffffffj2 1:z\nu 1:y\nend 3\n");
    lock_again();
    EXPECT_FALSE(exists(journal));
    EXPECT_EQ(text_of(data + "/x"), "new x");
    EXPECT_EQ(text_of(data + "/z"), "new z");
    EXPECT_FALSE(exists(data + "/y"));
    EXPECT_FALSE(exists(data + "/___7fffffffj2"));
}

// A journal that holds its files' images, as the next lock finds it: the
// files flushed where they are while the system that wrote them runs, or
// written again from the journal when it has restarted since (its cache
// lost) or the file is missing; a renamed file and a removal beside them;
// one that is not whole is dropped and changes nothing.
TEST_F(CommitJournalTest, TheNextLockCarriesOutAJournalWithImages) {
    const std::string journal = data + "/" + DURABLE_DATA_JOURNAL;
    auto text_of = [](const std::string &path) {
        bytes b = read_file(path);
        return std::string(b.begin(), b.end());
    };
    auto image = [](const char *temp, const char *to, const std::string &bytes) {
        return std::string("w ") + std::to_string(std::strlen(temp)) + ":" + temp + " " +
               std::to_string(std::strlen(to)) + ":" + to + " " + std::to_string(bytes.size()) + "\n" + bytes + "\n";
    };
    const std::string here = durable_boot_id(), other = "another-start";
    struct {
        const char *label;
        const std::string &boot;
        const char *x_before, *temp_before;  // x, and its temporary (null: none)
        bool whole;
        const char *x_after;
    } cases[] = {
        {"renamed, same system", here, "new\nx", nullptr, true, "new\nx"},
        {"not renamed yet, same system", here, "old x", "new\nx", true, "new\nx"},
        {"missing, same system", here, nullptr, nullptr, true, "new\nx"},
        {"renamed, restarted", other, "", nullptr, true, "new\nx"},
        {"not renamed yet, restarted", other, "old x", "lost", true, "new\nx"},
        {"not whole", here, "old x", "new\nx", false, "old x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        for (const std::string &e : list_dir(data))
            if (e != "__Meta") QvUnlink((data + "/" + e).c_str());
        if (c.x_before) write_text(data + "/x", c.x_before);
        if (c.temp_before) write_text(data + "/___7fffffffj1", c.temp_before);
        // y was renamed: it holds its image where the system kept it, and
        // may hold anything after a restart.
        std::string y_before = &c.boot == &here ? "new y" : "";
        write_text(data + "/y", y_before);
        write_text(data + "/___7fffffffj2", "new z");
        write_text(data + "/gone", "old");
        std::string text = "S commit journal 2\nboot " + c.boot + "\n" + image("___7fffffffj1", "x", "new\nx") +
                           "r 13:___7fffffffj2 1:z\nu 4:gone\n" + image("___7fffffffj3", "y", "new y") +
                           (c.whole ? "end 4\n" : "end 3\n");
        write_text(journal, text);
        EXPECT_TRUE(commit_journal_waiting(data));
        lock_again();
        EXPECT_FALSE(exists(journal));
        EXPECT_FALSE(commit_journal_waiting(data));
        EXPECT_EQ(exists(data + "/x") ? text_of(data + "/x") : "(none)", c.x_after);
        EXPECT_EQ(text_of(data + "/y"), c.whole ? "new y" : y_before);
        EXPECT_EQ(exists(data + "/z"), c.whole);
        EXPECT_EQ(exists(data + "/gone"), !c.whole);
        remove_dead_temporaries(data);
        for (const std::string &e : list_dir(data)) EXPECT_NE(e.rfind("___", 0), 0u) << e;
    }
}

// The images a commit writes at their names past its commit point: found
// under the writing journal's name (the commit was killed while writing
// them), every file is written again from the journal, whatever the file
// holds now; under the data journal's name (all were whole) they are
// flushed as they are, and only a missing one is written again.
TEST_F(CommitJournalTest, TheNextLockWritesTheFilesOfAWritingJournalAgain) {
    auto text_of = [](const std::string &path) {
        bytes b = read_file(path);
        return std::string(b.begin(), b.end());
    };
    const std::string journal_text = "S commit journal 2\nboot " + durable_boot_id() +
                                     "\nn 1:x 5\nnew x\nn 1:y 5\nnew y\nu 4:gone\nend 3\n";
    struct {
        const char *journal;
        const char *x_after;  // x holds "ne" (half written) before the lock
    } cases[] = {
        {DURABLE_WRITING_JOURNAL, "new x"},
        {DURABLE_DATA_JOURNAL, "ne"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.journal);
        for (const std::string &e : list_dir(data))
            if (e != "__Meta") QvUnlink((data + "/" + e).c_str());
        write_text(data + "/x", "ne");
        write_text(data + "/gone", "old");
        write_text(data + "/" + c.journal, journal_text);
        EXPECT_TRUE(commit_journal_waiting(data));
        lock_again();
        EXPECT_FALSE(commit_journal_waiting(data));
        EXPECT_EQ(text_of(data + "/x"), c.x_after);
        EXPECT_EQ(text_of(data + "/y"), "new y");
        EXPECT_FALSE(exists(data + "/gone"));
        remove_dead_temporaries(data);
        for (const std::string &e : list_dir(data)) EXPECT_NE(e.rfind("___", 0), 0u) << e;
    }
}

// A resting journal that is retired (before a name changes out of a
// commit, or when it is too old or large to be carried) has its files
// flushed by one flush of the file system while the system holds little
// unwritten data; when that flush fails, or with much unwritten data, by a
// flush of each file (the first failing here: that file is written again
// from the journal).  Either way the journal goes and every file holds its
// value.
TEST_F(CommitJournalTest, ARetiredJournalFlushesManyFilesAtOnceWhenItCan) {
    chapter_in_memory();
    attach();
    const int n = int(DURABLE_GROUP_FLUSH_MIN);
    const struct {
        int error;
        long limit_kb;
        bool each_file;
    } cases[] = {{0, LONG_MAX, false}, {EIO, LONG_MAX, true}, {0, -1, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.error) + " " + std::to_string(c.limit_kb));
        double v = c.error + c.limit_kb % 1000;
        for (int i = 1; i <= n; i++) assign_top(("v" + std::to_string(i)).c_str(), filled(v + i, 3));
        commit_assigns(0, ev);
        EXPECT_TRUE(exists(data + "/" + DURABLE_DATA_JOURNAL));
        EXPECT_FALSE(exists(data + "/" + DURABLE_WRITING_JOURNAL));
        {
            failing_syncfs flush(c.error, c.limit_kb);
            failing_call first_file(libc_call::fdatasync, 1, EIO);
            recover_commit_journal(data, true);
            EXPECT_EQ(first_file.failed() >= 1, c.each_file);
        }
        for (int i = 1; i <= n; i++) ASSERT_EQ(stored_value(data + "/v" + std::to_string(i)), v + i) << i;
        for (const std::string &e : list_dir(data)) EXPECT_TRUE(e.rfind("___", 0) != 0) << e;
    }
}

// A task's commit of small objects: their images go into the journal,
// which rests when the commit returns; the next lock leaves it and flushes
// nothing, and the next commit of images carries it into its own journal
// (one journal, one flush).  An older session's journal of renames is
// still carried out (above); this one has its own name, which such a
// session does not take for one of its journals.  A commit that changes a
// name out of a journal of images (one image is not worth a journal)
// retires it first: its files are flushed (one flush failing: that file
// is written again from the journal) and it goes.
TEST_F(CommitJournalTest, ImagesRestInTheJournalUntilACommitCarriesOrRetiresIt) {
    chapter_in_memory();
    attach();
    failing_syncfs journal_road(0, -1);
    auto journal_text = [&] {
        bytes b = read_file(data + "/" + DURABLE_DATA_JOURNAL);
        return std::string(b.begin(), b.end());
    };
    const int n = 40;
    for (int i = 1; i <= n; i++) assign_top(("v" + std::to_string(i)).c_str(), filled(i, 3));
    commit_assigns(0, ev);
    ASSERT_TRUE(exists(data + "/" + DURABLE_DATA_JOURNAL));
    EXPECT_FALSE(exists(data + "/" + DURABLE_JOURNAL));
    EXPECT_FALSE(exists(data + "/" + DURABLE_WRITING_JOURNAL));
    EXPECT_FALSE(commit_journal_waiting(data));
    for (int i = 1; i <= n; i++) ASSERT_EQ(stored_value(data + "/v" + std::to_string(i)), i) << i;
    {
        failing_call any_flush(libc_call::fdatasync, 1, EIO, "", LONG_MAX);
        lock_again();
        EXPECT_EQ(any_flush.failed(), 0);
    }
    EXPECT_TRUE(exists(data + "/" + DURABLE_DATA_JOURNAL));
    // The next commit carries the entries it does not change: v21..v40.
    for (int i = 1; i <= n / 2; i++) assign_top(("v" + std::to_string(i)).c_str(), filled(100 + i, 3));
    {
        failing_call any_flush(libc_call::fdatasync, 1, EIO, "", LONG_MAX);
        commit_assigns(0, ev);
        EXPECT_EQ(any_flush.failed(), 0);
    }
    for (int i = 1; i <= n; i++)
        EXPECT_EQ(stored_value(data + "/v" + std::to_string(i)), i <= n / 2 ? 100 + i : i) << i;
    const std::string text = journal_text();
    EXPECT_EQ(text.substr(text.rfind("end ")), "end " + std::to_string(n) + "\n");
    // Written again from it after a restart, every file holds its last value.
    std::string restarted = text;
    restarted.replace(restarted.find("\nboot ") + 6, durable_boot_id().size(), "another-start");
    write_text(data + "/" + DURABLE_DATA_JOURNAL, restarted);
    for (int i = 1; i <= n; i++) write_text(data + "/v" + std::to_string(i), "");
    EXPECT_TRUE(commit_journal_waiting(data));
    lock_again();
    EXPECT_FALSE(exists(data + "/" + DURABLE_DATA_JOURNAL));
    for (int i = 1; i <= n; i++)
        EXPECT_EQ(stored_value(data + "/v" + std::to_string(i)), i <= n / 2 ? 100 + i : i) << i;
    // Resting again; one image is not worth a journal: the resting one is
    // retired and the file flushed.
    for (int i = 1; i <= n; i++) assign_top(("v" + std::to_string(i)).c_str(), filled(200 + i, 3));
    commit_assigns(0, ev);
    ASSERT_TRUE(exists(data + "/" + DURABLE_DATA_JOURNAL));
    assign_top("v1", filled(7, 3));
    {
        failing_call fifth_flush(libc_call::fdatasync, 5, EIO);
        commit_assigns(0, ev);
        EXPECT_GE(fifth_flush.failed(), 1);
    }
    EXPECT_FALSE(exists(data + "/" + DURABLE_DATA_JOURNAL));
    EXPECT_EQ(stored_value(data + "/v1"), 7);
    for (int i = 2; i <= n; i++) EXPECT_EQ(stored_value(data + "/v" + std::to_string(i)), 200 + i) << i;
    for (const std::string &e : list_dir(data)) EXPECT_TRUE(e.rfind("___", 0) != 0 || e == "___nonfi") << e;
}

}  // namespace
