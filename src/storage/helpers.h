// Object helper functions: mode and length of an object's data part, tests
// on it, the self-containment guard, string equality and joining, missing-
// value tests, removing an element name, deep identity and array transposes.
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;

// ---- small services shared by the copying and coercion code ----

struct class_record;

// options(check) is on.
bool s_check_on(const evaluator_record *ev);
// The class name of an object for messages ("<unknown>" without a class).
const char *class_name_of(const s_object *object);
// The interned text of a text (the `name` word of a named element).
char *interned_text(const char *text, evaluator_record *ev);
// A new header of the allocation frame with the same ten words.
s_object *duplicate_header(const s_object *object, evaluator_record *ev);
// Copies the header of `from` over x, keeping x's binding, name and Type.
inline void become(s_object *x, const s_object *from) {
    s_object *frame = x->frame;
    char *name = x->name;
    int32_t type = x->Type;
    *x = *from;
    x->frame = frame;
    x->name = name;
    x->Type = type;
}
// The object is of the string class or extends it.
bool is_string_object(s_object *object, evaluator_record *ev);
// How many strings a "string" object holds; the string class sets it when it
// starts (until then a "string" object counts its elements).
extern long (*string_object_length)(s_object *object);
// The object's class is cl or extends it.
bool object_is_class(s_object *object, class_record *cl, evaluator_record *ev);

extern "C" {
// Mode and length of the data part (a structure's data, a string object's strings).
S_EXPORT long Data_mode(s_object *object, evaluator_record *ev);
S_EXPORT long Data_length(s_object *object, evaluator_record *ev);
// 1 when the data part is atomic (code 0), recursive (1), numeric-like (2).
S_EXPORT int s_check_data(s_object *object, int code, evaluator_record *ev);
// Raises "Bad S object, contains pointer to itself, in %s" for a self-containing object.
// Occurrences of object (or of its values block) inside container, at any
// depth; with stop_at_first, 1 at the first one.
S_EXPORT long found_in(s_object *container, s_object *object, int stop_at_first, evaluator_record *ev);
S_EXPORT void rec_check(s_object *object, const char *label, evaluator_record *ev);
// 1 when the texts are equal (the same pointer included), 0 when either is null.
S_EXPORT int name_eq(const char *a, const char *b, evaluator_record *ev);
// The strings joined with newlines, in the current frame ("" for no strings).
S_EXPORT char *ch_collapse(s_object *object, evaluator_record *ev);
// The strings joined with line feeds (CR LF with crlf set); 0 for an empty
// vector; a single string without separators comes back itself.
S_EXPORT char *collapse_char(s_object *object, int crlf);
// Makes *slot a block of exactly length bytes (length < 0: strlen(text) + 1)
// and copies the text into it.
S_EXPORT void realloc_char(char **slot, const char *text, long length, evaluator_record *ev);
// 1 when the values hold NA or NaN.
S_EXPORT int s_has_nas(s_object *object, evaluator_record *ev);
// 0, or raises "Missing values not allowed".
S_EXPORT int no_nas_allowed(s_object *object, evaluator_record *ev);
// The object without an element name (itself when it has none).
S_EXPORT s_object *NO_NAME(s_object *object, evaluator_record *ev);
// blt_in_TRUE or blt_in_FALSE: deep identity of two objects.
S_EXPORT s_object *s_identical_objects(s_object *a, s_object *b);
// Permutes an array's dimensions in place (column-major, zero-based perm).
S_EXPORT void gt(void *data, int32_t *size, int32_t *dims, int32_t *ndims, int32_t *perm);
}
