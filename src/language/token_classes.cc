// The class objects of the token codes and modes.
#include "language/language.h"

#include "core/core.h"
#include "storage/storage.h"
#include "core/evaluator.h"
#include "language/deparse.h"
#include "language/language_state.h"
#include "language/lexer.h"
#include "language/parse_state.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

// ---- class objects of the codes ----

namespace {

// The engine's own database index, given to the classes of the language
// modes (their definitions come from no database).
constexpr int32_t BUILTIN_DB_INDEX = -100;

// Prototype of a language mode's class, permanent in the constant frame.
s_object *mode_prototype(long code, evaluator_record *ev) {
    s_object *proto;
    if (code == TOK_NAME) {
        proto = New_vector(ev);
        proto->mode = TOK_NAME;
        proto->length = 1;
        proto->value.Char = Empty_name->value.Char;
        proto->Class = s_name_class();
    } else {
        proto = alcvec(code, min_length(code), ev);
    }
    set_perm_ref(proto, cons_frame, ev);
    return proto;
}

void make_builtin_record(class_record *cl, long code, evaluator_record *ev) {
    const char *name = token_name(code, ev);
    size_t len = std::strlen(name);
    char *meta = static_cast<char *>(S_ok_malloc(len + 3, ev));
    meta[0] = 'C';
    meta[1] = '#';
    std::memcpy(meta + 2, name, len + 1);
    if (cl->meta_name) S_ok_free(cl->meta_name, ev);
    cl->meta_name = meta;
    cl->is_virtual = 0;  // the structure class (21) is no language mode
    cl->db_index = BUILTIN_DB_INDEX;
    cl->prototype = mode_prototype(code, ev);
    if (!cl->name_vector) make_class_as_char(cl, ev);
    cl->read = 1;
}

}  // namespace

void token_classes_init(evaluator_record *ev) {
    long count = token_code_count();
    if (!count) return;
    scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
    for (long code = 0; code < count; ++code) {
        const char *name = token_base_name(code);
        if (!name) continue;
        class_record *cl = code == TOK_NAME && s_name_class() ? s_name_class() : make_s_class(name, 1, ev);
        tok_classes()[code] = cl;
        bool token_only = token_info(code) & TOKEN_NOT_A_MODE;
        class_modes()[cl] = token_only ? TOK_UNKNOWN + 1 : code + 1;
        if (code >= TOK_FIRST && !token_only) make_builtin_record(cl, code, ev);
    }
}

void token_classes_reset(evaluator_record *ev) {
    (void)ev;
    if (!token_code_count() || !s_name_class()) return;
    // s_name_class is the record the class-name table holds for "name", so
    // putting it back in the code tables re-registers it everywhere.
    tok_classes()[TOK_NAME] = s_name_class();
    class_modes()[s_name_class()] = TOK_NAME + 1;
}

class_record *token_class(long code, evaluator_record *ev) {
    if ((code < 0 || code >= token_code_count()) && s_init_state) {
        // A code the parser cannot know is a syntax error where it was found.
        char text[80];
        std::snprintf(text, sizeof text, "numeric token (%d) not in range 0 to %d",
                      static_cast<int>(code), static_cast<int>(token_code_count()));
        parse_state *ps = current_parse_state();
        ps->context = nullptr;
        ps->context_object = nullptr;
        Syyerror(set_error_buf(text, ev), ev);
        s_error_text(ev->error_buf, ev);
    }
    return token_code_class(code, ev);
}

void token_classesCleanup() { class_modes().clear(); }

// ---- what storage asks of the language -----------------------------------------

void language_install_upcalls(s_upcalls &h) {
    h.deparse = [](s_object *object, evaluator_record *ev) { return deparse(object, nullptr, ev); };
}
