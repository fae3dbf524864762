// Help-text utilities: file modification times, sections of text written
// with labelled, wrapped lines, strings filled into lines of a width, and
// the protection of the SGML special characters.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/files/help_text.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

struct evaluator_record;

extern "C" {
// The modification time of each file, -1 when its status cannot be read.
S_EXPORT s_object *S_fileModTimes(s_object *files);
// Writes one section to the file (a connection or a file name); the number
// of lines written.
S_EXPORT s_object *S_indentSection(s_object *text, s_object *labels, s_object *first_label,
                                   s_object *width, s_object *file);
// Writes a nested list of sections; the total number of lines.
S_EXPORT s_object *S_indentSections(s_object *sections, s_object *labels, s_object *first_label,
                                    s_object *width, s_object *file);
// The strings joined and broken into lines of about width characters.
S_EXPORT s_object *s_fill_strings(s_object *x, s_object *width);
// The strings with &, < and > escaped where their markup is not balanced.
S_EXPORT s_object *s_protect_sgml_symbols(s_object *x);
}

