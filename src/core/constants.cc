// The built-in constant objects and class records (made by the evaluator's
// start-up).
#include "core/constants.h"

extern "C" {
s_object *blt_in_NULL, *blt_in_TRUE, *blt_in_FALSE, *blt_in_NA, *blt_in_NaN, *blt_in_Inf,
    *blt_in_MISSING, *S_void, *blt_in_1;

class_record *s_ANY_class, *s_UNSET_class, *s_virtual_class, *s_UNKNOWN_class,
    *s_GENERIC_class, *s_missing_class, *s_CLASS_class;
class_record *s_name_class, *s_function_class, *s_replace_class, *s_semanticMethod_class,
    *s_matrix_class, *s_array_class, *s_ts_class, *s_category_class, *s_named_class,
    *s_default_class, *s_vector_class;
class_record *s_class_rep_class, *s_methodsGeneric_class, *s_methodRef_class,
    *s_database_class, *s_attached_class, *s_quit_class, *s_regularExpression_class,
    *s_threadLock_class;
class_record *s_COMMON_class, *s_internal_symbol_class;
class_record *s_NULL_class, *s_logical_class, *s_integer_class, *s_single_class,
    *s_numeric_class, *s_character_class, *s_list_class, *s_complex_class, *s_raw_class,
    *s_structure_class, *s_expression_class;
}

class_record *basic_classes[N_BASIC_CLASSES];

s_object *default_class_value, *empty_text_value, *none_name, *internal_class_value;
s_object *unset_variable = nullptr;
s_object *blt_in_empty = nullptr;
s_object *missing_arg = nullptr;
s_object null_header_template;

char object_file_header[DATA_HEADER_SIZE];
char data_file_header[DATA_HEADER_SIZE];
char delete_file_header[DATA_HEADER_SIZE];
