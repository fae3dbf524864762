// The core's engine state: the mutable state of src/core/ that belongs to
// one engine, reached through core_st().  Every field carries its initial value;
// drop_core_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"
#include "core/errors.h"
#include "core/exit_actions.h"
#include "core/streams_hooks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct class_record;
struct s_object;

// Hash of the mode-name cache that also takes string_views, so that a
// lookup does not copy the name.
struct core_text_hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The token tables, built by token_tables_init and emptied by its clean-up.
struct core_token_tables {
    long count = 0;                                     // codes 0 .. count-1
    std::vector<const char *> names;                    // mode-name array
    std::vector<std::unique_ptr<char[]>> made_names;    // "(token(N))" texts kept
    std::unordered_map<std::string, long, core_text_hash, std::equal_to<>>
        mode_cache;                                     // name -> code + 1
    std::unique_ptr<class_record *[]> classes;          // class of each code, or null
};

struct core_state {
    // ---- constants.cc: made once by the evaluator's start-up, permanent after
    class_record *s_ANY_class = nullptr;               // the seven basic classes ...
    class_record *s_UNSET_class = nullptr;
    class_record *s_virtual_class = nullptr;
    class_record *s_UNKNOWN_class = nullptr;
    class_record *s_GENERIC_class = nullptr;
    class_record *s_missing_class = nullptr;
    class_record *s_CLASS_class = nullptr;             // ... numbered 1..7
    class_record *s_name_class = nullptr;              // the numbered built-in classes
    class_record *s_function_class = nullptr;
    class_record *s_replace_class = nullptr;
    class_record *s_semanticMethod_class = nullptr;
    class_record *s_matrix_class = nullptr;
    class_record *s_array_class = nullptr;
    class_record *s_ts_class = nullptr;
    class_record *s_category_class = nullptr;
    class_record *s_named_class = nullptr;
    class_record *s_default_class = nullptr;
    class_record *s_vector_class = nullptr;
    class_record *s_class_rep_class = nullptr;
    class_record *s_methodsGeneric_class = nullptr;
    class_record *s_methodRef_class = nullptr;
    class_record *s_database_class = nullptr;
    class_record *s_attached_class = nullptr;
    class_record *s_quit_class = nullptr;
    class_record *s_regularExpression_class = nullptr;
    class_record *s_threadLock_class = nullptr;
    class_record *s_COMMON_class = nullptr;            // virtual, has validity, no number
    class_record *s_internal_symbol_class = nullptr;
    class_record *s_NULL_class = nullptr;              // the classes of the basic modes
    class_record *s_logical_class = nullptr;
    class_record *s_integer_class = nullptr;
    class_record *s_single_class = nullptr;
    class_record *s_numeric_class = nullptr;
    class_record *s_character_class = nullptr;
    class_record *s_list_class = nullptr;
    class_record *s_complex_class = nullptr;
    class_record *s_raw_class = nullptr;
    class_record *s_structure_class = nullptr;
    class_record *s_expression_class = nullptr;
    class_record *basic_classes[7] = {};                // ANY .. CLASS in their numbers' order
    s_object *default_class_value = nullptr;            // "default", tagged "class"
    s_object *empty_text_value = nullptr;               // one empty string
    s_object *none_name = nullptr;                      // the interned name "<none>"
    s_object *internal_class_value = nullptr;           // "INTERNAL", tagged "class"
    s_object *blt_in_empty = nullptr;                   // the empty list; made by the frames
    s_object *missing_arg = nullptr;                    // formal a call did not supply
    s_object *unset_variable = nullptr;                 // slot not yet computed

    // ---- na.cc
    int32_t na_generated = 0;   // a math routine made NA; the operator entry clears it
    int32_t inf_generated = 0;  // likewise for an infinity

    // ---- errors.cc
    int startup_flag = 0;                  // inside session start-up
    long error_nesting = 0;                // depth of errors being handled
    int doing_error_flag = 0;              // a report is being written
    const char *subroutine_name = nullptr; // compiled routine .C is calling
    long wrapper_frame = 0;                // frame whose reports name its caller; 0 none
    evaluator_record *wrapper_ev = nullptr; // the evaluator running that frame
    std::vector<s_queued_warning> warnings; // raised below the evaluator, not yet given
    std::vector<s_queued_report> reports;   // clean-ups' reports waiting for the recovery

    // ---- streams_hooks.cc
    std::vector<s_queued_diagnostic> diagnostics;  // lines waiting for the stream layer
    bool streams_started = false;  // the stream layer is up and writes them (S_newio_initialize)

    // ---- exit_actions.cc
    std::vector<s_exit_action> session_actions;  // exit actions of frame -2
    std::vector<s_exit_action> unwind_actions;   // run by every stop of a task

    // ---- tokens.cc
    core_token_tables tokens;              // empty until token_tables_init

    // ---- the session's start writes it, its end clears it
    std::string program_name;              // argv[0] of the session; empty when unset
};

KELB_STATE_ACCESSOR(core_state, core, core_st)

// True when diagnostic lines wait for the stream layer: one load, for the
// stream layer's every write (core/streams_hooks.h).
inline bool diagnostics_waiting() { return !core_st().diagnostics.empty(); }

// ---- The names the rest of the engine reads the fields by.  Each is one load
// through the engine record; hot loops take `auto &st = core_st();` once.

// Built-in class records (constants.cc).
inline class_record *&s_ANY_class() { return core_st().s_ANY_class; }
inline class_record *&s_UNSET_class() { return core_st().s_UNSET_class; }
inline class_record *&s_virtual_class() { return core_st().s_virtual_class; }
inline class_record *&s_UNKNOWN_class() { return core_st().s_UNKNOWN_class; }
inline class_record *&s_GENERIC_class() { return core_st().s_GENERIC_class; }
inline class_record *&s_missing_class() { return core_st().s_missing_class; }
inline class_record *&s_CLASS_class() { return core_st().s_CLASS_class; }
inline class_record *&s_name_class() { return core_st().s_name_class; }
inline class_record *&s_function_class() { return core_st().s_function_class; }
inline class_record *&s_replace_class() { return core_st().s_replace_class; }
inline class_record *&s_semanticMethod_class() { return core_st().s_semanticMethod_class; }
inline class_record *&s_matrix_class() { return core_st().s_matrix_class; }
inline class_record *&s_array_class() { return core_st().s_array_class; }
inline class_record *&s_ts_class() { return core_st().s_ts_class; }
inline class_record *&s_category_class() { return core_st().s_category_class; }
inline class_record *&s_named_class() { return core_st().s_named_class; }
inline class_record *&s_default_class() { return core_st().s_default_class; }
inline class_record *&s_vector_class() { return core_st().s_vector_class; }
inline class_record *&s_class_rep_class() { return core_st().s_class_rep_class; }
inline class_record *&s_methodsGeneric_class() { return core_st().s_methodsGeneric_class; }
inline class_record *&s_methodRef_class() { return core_st().s_methodRef_class; }
inline class_record *&s_database_class() { return core_st().s_database_class; }
inline class_record *&s_attached_class() { return core_st().s_attached_class; }
inline class_record *&s_quit_class() { return core_st().s_quit_class; }
inline class_record *&s_regularExpression_class() { return core_st().s_regularExpression_class; }
inline class_record *&s_threadLock_class() { return core_st().s_threadLock_class; }
inline class_record *&s_COMMON_class() { return core_st().s_COMMON_class; }
inline class_record *&s_internal_symbol_class() { return core_st().s_internal_symbol_class; }
inline class_record *&s_NULL_class() { return core_st().s_NULL_class; }
inline class_record *&s_logical_class() { return core_st().s_logical_class; }
inline class_record *&s_integer_class() { return core_st().s_integer_class; }
inline class_record *&s_single_class() { return core_st().s_single_class; }
inline class_record *&s_numeric_class() { return core_st().s_numeric_class; }
inline class_record *&s_character_class() { return core_st().s_character_class; }
inline class_record *&s_list_class() { return core_st().s_list_class; }
inline class_record *&s_complex_class() { return core_st().s_complex_class; }
inline class_record *&s_raw_class() { return core_st().s_raw_class; }
inline class_record *&s_structure_class() { return core_st().s_structure_class; }
inline class_record *&s_expression_class() { return core_st().s_expression_class; }
inline class_record **basic_classes() { return core_st().basic_classes; }
// Constant objects without exported names (constants.cc).
inline s_object *&default_class_value() { return core_st().default_class_value; }
inline s_object *&empty_text_value() { return core_st().empty_text_value; }
inline s_object *&none_name() { return core_st().none_name; }
inline s_object *&internal_class_value() { return core_st().internal_class_value; }
[[gnu::always_inline]] inline s_object *&blt_in_empty() { return core_st().blt_in_empty; }
[[gnu::always_inline]] inline s_object *&missing_arg() { return core_st().missing_arg; }
[[gnu::always_inline]] inline s_object *&unset_variable() { return core_st().unset_variable; }
// Set by the mathematical functions when they make NA or an infinity;
// cleared by the operator entry before each operator call (na.cc).
inline int32_t &na_generated() { return core_st().na_generated; }
inline int32_t &inf_generated() { return core_st().inf_generated; }
// Depth of errors being handled (0 outside error handling); the evaluator's
// reporting raises and resets it, the layers below only read it.
inline long &error_nesting() { return core_st().error_nesting; }
// 1 while a report is being written (the front end then holds its output).
inline int &doing_error_flag() { return core_st().doing_error_flag; }
// The compiled routine that .C or .Fortran is calling, or null: error and
// warning reports name it; the error unwind clears it.
inline const char *&subroutine_name() { return core_st().subroutine_name; }
// A hidden wrapper's frame (an old-S command's .X.command function) whose
// error and warning reports name the wrapper's caller, the user's call;
// set for the span of the command by wrapper_report_scope.
struct wrapper_report_scope {
    long frame;
    evaluator_record *ev;
    wrapper_report_scope(long f, evaluator_record *e)
        : frame(core_st().wrapper_frame), ev(core_st().wrapper_ev) {
        core_st().wrapper_frame = f;
        core_st().wrapper_ev = e;
    }
    ~wrapper_report_scope() {
        core_st().wrapper_frame = frame;
        core_st().wrapper_ev = ev;
    }
    wrapper_report_scope(const wrapper_report_scope &) = delete;
    wrapper_report_scope &operator=(const wrapper_report_scope &) = delete;
};
// Class records indexed by token code (null: none yet), made by token_tables_init.
[[gnu::always_inline]] inline class_record **tok_classes() { return core_st().tokens.classes.get(); }

// The name the session was started under (its argv[0]), or null before the
// start and after the end; the session sets it, the built-ins answer with it.
inline const char *program_name() {
    const std::string &name = core_st().program_name;
    return name.empty() ? nullptr : name.c_str();
}
inline void set_program_name(const char *name) { core_st().program_name = name ? name : ""; }

// Frees the engine's record of this folder (null leaves it alone).
void drop_core_state(engine_record &engine);
