// The meta databases stood in for by a map per database index, for the
// tests of class definitions and the relations read from them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "classes_fixture.h"
#include "classes/classes.h"
#include "core/core.h"
#include "storage/storage.h"

namespace meta_test {

using kelb_test::error_of;
using kelb_test::warning_of;
using structure_test::LayerStructureTest;

struct fake_db {
    std::map<std::string, s_object *> objects;
    class_meta_db info;
};
inline std::map<long, fake_db> fake_dbs;

inline s_object *fake_read(const char *name, long db, evaluator_record *) {
    auto d = fake_dbs.find(db);
    if (d == fake_dbs.end()) return nullptr;
    auto o = d->second.objects.find(name);
    return o == d->second.objects.end() ? nullptr : o->second;
}
inline int fake_exists(const char *name, long db, evaluator_record *ev) {
    return fake_read(name, db, ev) ? 1 : 0;
}
inline class_meta_db fake_describe(long db, evaluator_record *) { return fake_dbs[db].info; }

class MetaTest : public LayerStructureTest {
  protected:
    void SetUp() override {
        LayerStructureTest::SetUp();
        classes_reset(ev);  // each test names its classes afresh
        real = upcalls();
        saved_meta = {ev->session_meta_db, ev->meta_db_index, ev->n_search};
        upcalls().meta_read = fake_read;
        upcalls().meta_exists = fake_exists;
        upcalls().meta_describe = fake_describe;
        fake_dbs.clear();
        // Session meta data is database 0; search positions 0 and 1 have
        // meta databases 10 and 11.
        ev->session_meta_db = 0;
        ev->meta_db_index = meta_index;
        ev->n_search = 2;
        fake_dbs[0].info = {"Session_DB", 0, {1, 1}};
        fake_dbs[10].info = {"work", 0, {10, 1}};
        fake_dbs[11].info = {"mainlib", 1, {11, 1}};
    }
    void TearDown() override {
        upcalls() = real;
        fake_dbs.clear();
        ev->session_meta_db = saved_meta.session;
        ev->meta_db_index = saved_meta.index;
        ev->n_search = saved_meta.count;
        LayerStructureTest::TearDown();
    }
    // classRepresentation of the newer form.
    s_object *rep(s_object *slot_classes, s_object *slot_names, s_object *prototype,
                  s_object *validity = nullptr, bool is_virtual = false) {
        s_object *v = alcvec(S_MODE_LGL, 1, ev);
        v->value.Long[0] = is_virtual ? 1 : 0;
        std::vector<s_object *> parts{slot_classes, list({}), v, blt_in_NULL,
                                      prototype, validity ? validity : blt_in_TRUE,
                                      chr({}), slot_names};
        return list(parts);
    }
    s_object *lgl(bool v) {
        s_object *x = alcvec(S_MODE_LGL, 1, ev);
        x->value.Long[0] = v ? 1 : 0;
        return x;
    }
    // A class without slots extending the named classes by the entries.
    void define(const char *cls, std::vector<s_object *> entries, std::vector<const char *> names,
                bool is_virtual = false) {
        s_object *r = rep(chr({}), chr({}), num({1}), nullptr, is_virtual);
        r->value.tree[1] = list(entries, names);
        fake_dbs[10].objects[std::string("C#") + cls] = r;
    }
    // A function of no arguments with the given body.
    s_object *function(s_object *body) {
        s_object *f = alcvec(TOK_FUNCTION, 1, ev);
        f->value.tree[0] = body;
        return f;
    }
    class_record *read(const char *name) {
        class_record *cl = make_s_class(name, 1, ev);
        unset_class_rep(cl, ev);
        find_class_rep(cl, ev);
        return cl;
    }
    long meta_index[2] = {10, 11};
    s_upcalls real{};
    struct {
        long session;
        long *index;
        long count;
    } saved_meta{};
};

}  // namespace meta_test
