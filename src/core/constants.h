// The built-in constant objects and class records that every subsystem
// reads: the objects are declared in S.h, the class records and the other
// constants here.  All are made once at start-up (first_init_data and
// classes_init of the evaluator) in the constant frame -2 and are permanent.
#pragma once

#include <S.h>

struct class_record;

extern "C" {
// Built-in class records.
S_EXPORT extern class_record *s_ANY_class, *s_UNSET_class, *s_virtual_class,
    *s_UNKNOWN_class, *s_GENERIC_class, *s_missing_class, *s_CLASS_class;
S_EXPORT extern class_record *s_name_class, *s_function_class, *s_replace_class,
    *s_semanticMethod_class, *s_matrix_class, *s_array_class, *s_ts_class,
    *s_category_class, *s_named_class, *s_default_class, *s_vector_class;
S_EXPORT extern class_record *s_class_rep_class, *s_methodsGeneric_class,
    *s_methodRef_class, *s_database_class, *s_attached_class, *s_quit_class,
    *s_regularExpression_class, *s_threadLock_class;
S_EXPORT extern class_record *s_COMMON_class, *s_internal_symbol_class;
// Classes of the basic modes (the class objects of their codes).
S_EXPORT extern class_record *s_NULL_class, *s_logical_class, *s_integer_class,
    *s_single_class, *s_numeric_class, *s_character_class, *s_list_class,
    *s_complex_class, *s_raw_class, *s_structure_class, *s_expression_class;
}

// The seven classes numbered 1..7 in this order: ANY UNSET VIRTUAL UNKNOWN
// GENERIC missing CLASS.
inline constexpr int N_BASIC_CLASSES = 7;
extern class_record *basic_classes[N_BASIC_CLASSES];

// Constant objects without exported names.
extern s_object *default_class_value;   // "default", tagged "class"
extern s_object *empty_text_value;      // one empty string
extern s_object *none_name;             // the interned name "<none>"
extern s_object *blt_in_empty;          // the empty list; made by the frames
extern s_object *missing_arg;           // the formal a call did not supply; made by the frames
extern s_object *unset_variable;  // slot not yet computed (mode unknown, reference); made by the frames
extern s_object *internal_class_value;  // "INTERNAL", tagged "class"
// Template header copied into every new NULL header.
extern s_object null_header_template;

// The 8-byte headers of stored-object files.
inline constexpr int DATA_HEADER_SIZE = 8;
extern char object_file_header[DATA_HEADER_SIZE];   // 0 "S V4-M" 3
extern char data_file_header[DATA_HEADER_SIZE];     // 0 "S data" 1
extern char delete_file_header[DATA_HEADER_SIZE];   // 0 "S DELE" 1
