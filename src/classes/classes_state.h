// The class system's state: the mutable state of src/classes/ that belongs to
// one engine, reached through class_st().  Every field carries its initial value;
// drop_classes_state gives the record back (the next use makes it anew).
#pragma once
#ifndef KELB_IN_CLASSES
#error "classes/classes_state.h is private to src/classes/: include classes/classes.h"
#endif

#include "classes/classes.h"

#include "core/evaluator.h"
#include "classes/methods.h"
#include "classes/paths.h"

#include <S.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct class_state {
    // ---- conversion.cc ----
    s_object *coerce_name = nullptr;                // the name "coerce", made on first use
    // ---- methods.cc ----
    int32_t can_store_flag = 1;    // inherited selections are cached
    int32_t use_needs_coerce = 0;  // dispatch skips classes needing no coercion
    std::vector<std::unique_ptr<methods_generic>> tables;  // every method table built
    signature_tuple key;           // the call's signature (kept to spare allocations)
    // ---- the old-style dispatch's frames ----
    s_object *class_name = nullptr;  // the name ".Class", made on first use (dot_class_name)
    // ---- paths.cc ----
    int conditional_flag = 0;                      // the last is-test was conditional
    int32_t is_obj_shortcut = 1;                   // quick answers for common classes
    int32_t warn_if_class_unknown = 0;             // warn on a class without definition
    int test_depth = 0;                            // nesting of is-test methods
    s_object test_marker{};                        // stands for the standard is-test
    // ---- relations.cc ----
    bool checking_old_class = false;  // checkOldClass is running
    // ---- slots.cc ----
    long check_depth = 0;  // nesting of validity checks
};

KELB_STATE_ACCESSOR(class_state, classes, class_st)

