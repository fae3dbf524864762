// Old-style methods: the functions named "generic.class" (or
// "group.class") found by function lookup along the object's class vector,
// then "generic.default", and the dispatch values remembered for the
// method's frame and assigned there.
#include "eval/old_dispatch.h"
#include "classes/classes.h"

#include <string>
#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "eval/assign.h"
#include "eval/eval.h"
#include "language/language.h"
#include "storage/storage.h"

namespace {

// One context per evaluator, made on first use. Each later search that succeeds overwrites it, so
// a caller that needs an earlier one must copy it first, as class_op does.
old_method_context &remembered_of(evaluator_record *ev) {
    if (!ev->method_context) ev->method_context = new old_method_context();
    return *ev->method_context;
}


// Writes *definition on failure too (as null), so after a run of failed tries it holds the result
// of the last one.
s_object *function_named(const std::string &text, s_object **definition, name_table **formals,
                         evaluator_record *ev) {
    s_object *body = nullptr;
    s_object *def = find_function(make_name(text.c_str(), ev), &body, nullptr, formals, ev);
    if (definition) *definition = def;
    return def;
}

s_object *strings(const std::vector<std::string> &texts, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, static_cast<long>(texts.size()), ev);
    // The elements point at the texts of the names make_name returns, not into the std::string
    // objects, which may go out of scope once the vector is built.
    for (size_t i = 0; i < texts.size(); i++) v->value.String[i] = make_name(texts[i].c_str(), ev)->value.Char;
    return v;
}

s_object *one_string(const std::string &text, evaluator_record *ev) {
    return strings(std::vector<std::string>{text}, ev);
}

// Copies the texts out, so the list stays valid when the caller's class vector is replaced. Null
// or a non-character object gives an empty list.
std::vector<std::string> texts_of(s_object *classes) {
    std::vector<std::string> out;
    if (classes && classes->mode == S_MODE_CHAR)
        for (long i = 0; i < classes->length; i++) out.emplace_back(classes->value.String[i]);
    return out;
}

// An object whose class is merely the one its mode implies counts as having none, so the callers
// skip the name search for ordinary data.
bool plain_class(s_object *x, evaluator_record *ev) {
    return !x || !x->Class || x->Class == token_class(x->mode, ev);
}

// The method along the class vector of object for name (or group); the
// definition, and the call naming the method.
s_object *method_for(const char *group, const char *name, s_object *call, s_object *object,
                     s_object **method_call, std::string *method_name, evaluator_record *ev) {
    if (!object || plain_class(object, ev)) return nullptr;
    s_object *classes = old_is_classes(object->Class, ev);
    // find_method sets grp to 1 when "group.class" matched and leaves it 0 for "name.class" or the
    // default.
    int grp = 0;
    s_object *def = nullptr;
    name_table *formals = nullptr;
    const char *found = find_method(name, group, &classes, &grp, &def, &formals, ev);
    if (!found || !def) return nullptr;
    if (method_name) *method_name = found;
    old_method_context &saved = remembered_of(ev);
    // The context is stored here for a later set_for_method call with null classes. By now classes
    // holds the matched class and those after it, no longer the full vector.
    saved.classes = texts_of(classes);
    saved.method = found;
    saved.generic = name;
    saved.group = grp && group ? group : "";
    // A match on the generic's own name records an empty group as set, so .Group is still
    // assigned, as ""; a group match records the group's name instead.
    saved.group_set = !grp;
    if (method_call && call && call->length > 0) {
        // Only the function position changes, so the call is copied and its arguments are shared;
        // writing into the caller's call would rename the function in the user's expression.
        s_object *copy = alcvec(call->mode, call->length, ev);
        for (long i = 0; i < call->length; i++) copy->value.tree[i] = call->value.tree[i];
        s_object *fn = New_vector(ev);
        *fn = *make_name(found, ev);
        // The header was copied whole from the name object, so its argument name and frame are
        // reset; the copy must not pass for a named argument or a value bound in a frame.
        fn->name = Empty_name->value.Char;
        fn->frame = nullptr;
        copy->value.tree[0] = fn;
        *method_call = copy;
    }
    return def;
}

}  // namespace

// Class order outranks the choice between generic and group: for classes "a", "b", generic "print"
// and alternative "Ops" the tries are print.a, Ops.a, print.b, Ops.b, then print.default. There is
// no try for Ops.default. When nothing is found, *classes is left as it came and *group is 0.
const char *find_method(const char *generic, const char *alternative, s_object **classes,
                        int *group, s_object **definition, name_table **formals,
                        evaluator_record *ev) {
    if (group) *group = 0;
    std::vector<std::string> names = texts_of(classes ? *classes : nullptr);
    for (size_t i = 0; i < names.size(); i++) {
        for (int pass = 0; pass < 2; pass++) {
            const char *base = pass == 0 ? generic : alternative;
            if (!base || !*base) continue;
            std::string text = std::string(base) + "." + names[i];
            if (function_named(text, definition, formals, ev)) {
                // The classes from the matched one on go with the method.
                if (classes && i > 0)
                    *classes = strings(std::vector<std::string>(names.begin() + static_cast<long>(i), names.end()), ev);
                if (group) *group = pass;
                // Returns the text held by the name object, since the local string ends with this
                // block.
                return make_name(text.c_str(), ev)->value.Char;
            }
        }
    }
    std::string text = std::string(generic ? generic : "") + ".default";
    if (function_named(text, definition, formals, ev)) {
        // With the class replaced by "default", the method's .Class no longer lists classes that
        // had no method.
        if (classes) *classes = one_string("default", ev);
        return make_name(text.c_str(), ev)->value.Char;
    }
    return nullptr;
}

s_object *get_next_method(const char *generic, s_object *object, s_object *, s_object *,
                          evaluator_record *ev) {
    // The .Class in the current frame tells how far dispatch has come, so it is preferred to the
    // object's class, which would start the search over from the beginning.
    s_object *current = find_local(dot_class_name(ev), nullptr, ev);
    // The classes after the current method's: all but the first of .Class,
    // or the recorded superclasses of a single class; none leaves "default".
    std::vector<std::string> rest;
    if (current) {
        std::vector<std::string> have = texts_of(current);
        if (have.empty())
            s_error(ev, "Invalid old-style .Class object for nextMethod in \"%s\"", generic ? generic : "");
        if (have.size() >= 2) {
            // With .Class holding "b", "c" the running method is the one for "b", and the search
            // goes on from "c".
            rest.assign(have.begin() + 1, have.end());
        } else {
            // A single class may still have recorded superclasses; the list starts with the class
            // itself, hence the skipped first element.
            std::vector<std::string> own = texts_of(old_is_classes(make_s_class(have[0].c_str(), 0, ev), ev));
            if (own.size() >= 2) rest.assign(own.begin() + 1, own.end());
        }
    } else if (object && !plain_class(object, ev)) {
        // Without a .Class the method was not entered through dispatch values, so the object's own
        // first class is taken as the current one.
        std::vector<std::string> own = texts_of(old_is_classes(object->Class, ev));
        if (own.size() >= 2) rest.assign(own.begin() + 1, own.end());
    }
    if (rest.empty()) rest.emplace_back("default");
    s_object *classes = strings(rest, ev);
    s_object *def = nullptr;
    name_table *formals = nullptr;
    int group = 0;
    // The null alternative limits the search to names built from the generic, so group stays 0 and
    // the context below records an empty group.
    const char *found = find_method(generic, nullptr, &classes, &group, &def, &formals, ev);
    if (!found) return nullptr;
    old_method_context &saved = remembered_of(ev);
    saved.classes = texts_of(classes);
    saved.method = found;
    saved.generic = generic ? generic : "";
    saved.group = "";
    saved.group_set = true;
    return def;
}

// Null classes mean the context left by the last successful method_for or get_next_method is used
// as it stands, and the other texts passed are ignored. With assign set, the method's frame must
// already be the current one, since the values are stored there.
void set_for_method(int assign, s_object *classes, const char *method, const char *generic,
                    const char *group, evaluator_record *ev) {
    old_method_context &saved = remembered_of(ev);
    if (classes) {
        saved.classes = texts_of(classes);
        saved.method = method ? method : "";
        saved.generic = generic ? generic : "";
        saved.group = group ? group : "";
        // A null group is kept apart from an empty one: null leaves .Group unassigned, while ""
        // assigns an empty string.
        saved.group_set = group != nullptr;
    }
    if (!assign) return;
    // Local assignments: into the current frame.
    auto store = [ev](const char *name, s_object *value) {
        assign_obj(make_name(name, ev), value, nullptr, 0, ev);
    };
    if (saved.group_set || !saved.group.empty()) store(".Group", one_string(saved.group, ev));
    store(".Generic", one_string(saved.generic, ev));
    store(".Method", one_string(saved.method, ev));
    store(".Class", strings(saved.classes, ev));
}

s_object *class_fun(const char *group, const char *name, s_object *call, s_object *arglist,
                    s_object *object, s_object **method_call, evaluator_record *ev) {
    if (!object) object = arglist && arglist->length > 0 ? arglist->value.tree[0] : nullptr;
    if (!object || plain_class(object, ev)) return nullptr;
    if (!name) {
        s_object *fe = call && call->length > 0 ? call->value.tree[0] : nullptr;
        // A function object in the call's first position carries no name to build "name.class"
        // from, so dispatch is given up with a warning.
        if (fe && fe->mode == S_MODE_FUNCTION) {
            s_warning(ev, "unable to determine function name");
            return nullptr;
        }
        name = fe && fe->mode == S_MODE_NAME ? fe->value.Char : "";
    }
    return method_for(group, name, call, object, method_call, nullptr, ev);
}

s_object *class_op(const char *group, const char *name, s_object *call, s_object *arglist,
                   s_object **method_call, int all, evaluator_record *ev) {
    long n = arglist ? arglist->length : 0;
    // Without all, at most two arguments are looked at: 3 arguments give 2, and 1 gives 1. A null
    // arglist gives 0, so the loop is skipped and the result is null.
    long last = all ? n : (n < 2 ? n : 2);
    s_object *chosen = nullptr;
    std::string chosen_name;
    old_method_context context;
    for (long i = 0; i < last; i++) {
        std::string found_name;
        s_object *mc = nullptr;
        s_object *def = method_for(group, name, call, arglist->value.tree[i], &mc, &found_name, ev);
        // An operand with a plain class, or with no method at all, has no say in the choice.
        if (!def) continue;
        // Methods are compared by name, not by definition: two operands that both lead to "Ops.a"
        // agree, and the first one's definition and call are kept.
        if (chosen && found_name != chosen_name) {
            s_warning(ev, "Incompatible methods (\"%s\", \"%s\") for \"%s\"", chosen_name.c_str(),
                      found_name.c_str(), name ? name : "");
            return nullptr;
        }
        if (!chosen) {
            chosen = def;
            chosen_name = found_name;
            // Taken now because method_for on the next operand overwrites the evaluator's context,
            // perhaps with a different class list for the same method.
            context = remembered_of(ev);
            if (method_call) *method_call = mc;
        }
    }
    // Puts back the context of the operand whose method was chosen, so that .Class later matches
    // the definition returned.
    if (chosen) remembered_of(ev) = context;
    return chosen;
}

s_object *promote_contained_replacement(s_object *, s_object *value, evaluator_record *) {
    return value;
}

s_object *s_old_method_class(s_object *generic, s_object *classes) {
    evaluator_record *ev = S_evaluator;
    const char *name = generic && generic->mode == S_MODE_CHAR && generic->length >= 1
                           ? generic->value.String[0]
                           : nullptr;
    if (!name) s_error(ev, "generic name must be a character string");
    s_object *group = get_group_generic(make_name(name, ev), ev);
    const char *alternative = group && group->mode == S_MODE_NAME ? group->value.Char : nullptr;
    // find_method may point this local at a new vector, so the caller's classes stay untouched.
    // Anything but a character vector becomes null, which leaves only the default method to find.
    s_object *searched = classes && classes->mode == S_MODE_CHAR ? classes : nullptr;
    const char *method = find_method(name, alternative, &searched, nullptr, nullptr, nullptr, ev);
    if (!method) return alcvec(S_MODE_CHAR, 0, ev);
    return one_string(method, ev);
}
