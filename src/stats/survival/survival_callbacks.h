// The S expressions the survival fits evaluate while they run: the
// penalties of the penalised Cox and survival-regression fits (a sparse
// kind for frailty groups and a dense kind for ordinary coefficients) and
// the user-defined error distribution of survival regression.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/survival_callbacks.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" {
// .Call (frame, length, expression): registers the penalty expression of
// the sparse (1) or dense (2) terms, evaluated in that frame with the
// coefficients bound as coef1 or coef2; returns frame.
S_EXPORT s_object *S_init_coxcall1(s_object *frame, s_object *length, s_object *expression);
S_EXPORT s_object *S_init_coxcall2(s_object *frame, s_object *length, s_object *expression);
// .Call (frame, count, expression): registers the user distribution,
// evaluated in that frame with count values of z bound as zzeta; returns
// frame.
S_EXPORT s_object *S_init_survcall(s_object *frame, s_object *count, s_object *expression);
}

// Evaluates the penalty of kind `which` (1 sparse, else dense) at coef (in
// and out: the expression may re-centre the coefficients).  first gets the
// registered length of first derivatives, second `second_length` values,
// flags `flag_length` integers (at least one; a single logical fills
// flags[0]); penalty the value.  Every component is checked before it is
// copied: a wrong length is an S error naming the component.
void S_cox_callback(int32_t which, double *coef, double *first, double *second, int32_t second_length,
                    double *penalty, int32_t *flags, int32_t flag_length);
// The registered length of kind `which`'s coefficients (0 when none).
int32_t cox_callback_length(int32_t which);

// Evaluates the user distribution at the m values of z registered; out
// gets 5 m values (columns F, 1 - F, f, f'/f, f''/f).
void S_surv_callback(const double *z, double *out);
// The count registered for the user distribution (0 when none).
int32_t surv_callback_count();

// Refuses, as an S error, a fit or registration started from inside a
// penalty or distribution expression: the registrations and the penalised
// fits' state are one per process.
void survival_refuse_nested(evaluator_record *ev);
