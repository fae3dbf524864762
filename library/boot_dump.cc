// Build tool: turns the S sources of the library chapters into the boot
// dump files ("all.Sdata", "meta.Sdata") that the engine restores when it
// boots a chapter.  The sources are parsed with the engine's parser, values
// that need evaluation are evaluated by the engine, and the dumps are
// written by the engine's dump writer.
//
//   kelb-boot-dump HOME CHAPTER=DIR [CHAPTER=DIR ...]
//
// HOME is the installation home being built; each chapter HOME/library/
// CHAPTER is made (QvCreateChapter) and gets the dump of every .S file of
// DIR and its subfolders, and the meta dump of every .S file of DIR/meta.
// Every failure ends the tool with a message and a nonzero status.
#include "core/core.h"
#include "eval/eval.h"
#include "core/evaluator.h"
#include "session/session.h"
#include "db/db.h"
#include "io/io.h"
#include "language/language.h"
#include "platform/platform.h"
#include "storage/storage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char *const chapters[] = {"vexal", "stat", "data", "ruvezev", "main"};

[[noreturn]] void fail(const std::string &text) {
    std::fprintf(stderr, "kelb-boot-dump: %s\n", text.c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

struct definition {
    std::string name;
    s_object *value;    // the value expression, or the object once known
    std::string where;  // file, for messages
    bool evaluated;     // value is the object
};

struct chapter_sources {
    std::string chapter;
    std::vector<definition> defs;
    std::vector<definition> meta;  // the meta data: class and method definitions (DIR/meta/*.S)
};

// The .S files of dir and, when deep, of its subfolders (a chapter's sources
// are grouped in folders by subsystem) but its meta folder, in the order of
// their paths.
void gather_s_files(const std::string &dir, bool deep, std::vector<std::string> &files) {
    qv_dir *d = QvOpenDir(dir.c_str());
    if (!d) return;  // a chapter without a folder has no objects
    std::vector<std::string> subfolders;
    while (const char *entry = QvReadDir(d)) {
        std::string name = entry;
        if (name.size() > 2 && name.compare(name.size() - 2, 2, ".S") == 0) {
            files.push_back(dir + "/" + name);
        } else if (deep && name[0] != '.' && name != "meta") {
            std::string path = dir + "/" + name;
            if (qv_dir *sub = QvOpenDir(path.c_str())) {
                QvCloseDir(sub);
                subfolders.push_back(path);
            }
        }
    }
    QvCloseDir(d);
    for (const std::string &sub : subfolders) gather_s_files(sub, deep, files);
}

std::vector<std::string> s_files(const std::string &dir, bool deep) {
    std::vector<std::string> files;
    gather_s_files(dir, deep, files);
    std::sort(files.begin(), files.end());
    return files;
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool needs_evaluation(const s_object *value) {
    return value && value->mode != TOK_FUNCTION && is_code(value);
}

const char *target_name(const s_object *target) {
    if (!target) return nullptr;
    if (target->mode == TOK_NAME) return target->value.Char;
    if (target->mode == S_MODE_CHAR && target->length == 1) return target->value.String[0];
    return nullptr;
}

void collect(std::vector<definition> &defs, const std::string &file, evaluator_record *ev) {
    s_object *exprs = nullptr;
    try {
        exprs = parse_text(read_file(file), ev);
    } catch (const s_restart_exception &) {
        fail("syntax error in " + file);
    }
    for (long i = 0; exprs && i < exprs->length; i++) {
        s_object *e = exprs->value.tree[i];
        if (!e || e->mode == TOK_END_OF_FILE) continue;
        if ((e->mode != TOK_ASSIGN && e->mode != TOK_EQ_ASSIGN) || e->length != 2)
            fail(file + ": a library source holds only assignments of named objects");
        const char *name = target_name(e->value.tree[0]);
        if (!name || !*name) fail(file + ": an assignment without an object name");
        s_object *value = e->value.tree[1];
        defs.push_back({name, value, file, !needs_evaluation(value)});
    }
}

void write_name_line(const std::string &name, S_newio_stream *out, evaluator_record *ev) {
    dump_state *d = dump_module();
    S_newio_stream *saved = d->out;
    d->out = out;
    d->depth = 0;
    dump_put_line(name.c_str(), ev);
    d->out = saved;
}

void write_dump(const std::string &path, const char *header, const std::vector<definition> &defs,
                evaluator_record *ev) {
    S_newio_stream *out = S_newio_fopen(path.c_str(), "w");
    if (!out) fail("cannot write " + path);
    write_name_line(header, out, ev);
    s_object *names = alcvec(S_MODE_CHAR, static_cast<long>(defs.size()), ev);
    for (size_t i = 0; i < defs.size(); i++) names->value.String[i] = c_s_cpy(defs[i].name.c_str(), ev);
    write_name_line(".boot.list", out, ev);
    dump_data_put(names, out, ev);
    for (const definition &d : defs) {
        write_name_line(d.name, out, ev);
        dump_data_put(d.value, out, ev);
    }
    if (S_newio_fclose(out) != 0) fail("cannot finish " + path);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) fail("usage: kelb-boot-dump HOME CHAPTER=DIR ...");
    std::string home = argv[1];
    QvMkdir(home.c_str(), 0777);
    QvMkdir((home + "/library").c_str(), 0777);
    for (const char *c : chapters) {
        std::string dir = home + "/library/" + c;
        QvCreateChapter(dir.c_str());
        if (!QvIsValidChapter(dir.c_str(), 1)) fail("could not make the chapter " + dir);
    }
    std::vector<chapter_sources> sources;
    std::vector<std::string> dirs;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        size_t eq = a.find('=');
        if (eq == std::string::npos) fail("expected CHAPTER=DIR, got " + a);
        sources.push_back({a.substr(0, eq), {}, {}});
        dirs.push_back(a.substr(eq + 1));
    }

    QvPutenv(("SHOME=" + home).c_str());
    QvPutenv(("S_HOME=" + home).c_str());
    if (!std::getenv("HOME") || !*std::getenv("HOME")) QvPutenv(("HOME=" + home).c_str());
    char *engine_argv[] = {argv[0], nullptr};
    S_init(1, engine_argv);
    evaluator_record *ev = S_evaluator;
    if (!ev) fail("the engine did not start");

    for (size_t k = 0; k < sources.size(); k++) {
        for (const std::string &f : s_files(dirs[k], true)) collect(sources[k].defs, f, ev);
        for (const std::string &f : s_files(dirs[k] + "/meta", false)) collect(sources[k].meta, f, ev);
    }

    // One open task: every object is bound in frame 1 as it becomes known,
    // so values evaluated later find the functions defined before them.
    try {
        eval_init(ev);
        for (chapter_sources &c : sources)
            for (definition &d : c.defs)
                if (d.evaluated) set_in_frame(1, d.value, make_name(d.name.c_str(), ev), ev);
        for (chapter_sources &c : sources)
            for (definition &d : c.defs) {
                if (d.evaluated) continue;
                d.value = Eval(d.value, 1, ev);
                d.evaluated = true;
                set_in_frame(1, d.value, make_name(d.name.c_str(), ev), ev);
            }
        // Meta-objects are values, not bound in frame 1.
        for (chapter_sources &c : sources)
            for (definition &d : c.meta)
                if (!d.evaluated) {
                    d.value = Eval(d.value, 1, ev);
                    d.evaluated = true;
                }
        for (size_t k = 0; k < sources.size(); k++) {
            std::string dir = home + "/library/" + sources[k].chapter;
            write_dump(dir + "/all.Sdata", DUMP_HEADER_REGULAR, sources[k].defs, ev);
            write_dump(dir + "/meta.Sdata", DUMP_HEADER_META, sources[k].meta, ev);
        }
    } catch (const s_restart_exception &) {
        fail("an error while making the boot dumps (reported above)");
    }
    std::fflush(nullptr);
    std::_Exit(0);
}
