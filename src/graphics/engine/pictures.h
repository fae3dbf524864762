// Picture objects (mode graphics): the picture parameter state, the changes
// of the parameter block since the last step, and the recorder through which
// the primitives append their calls while the option show is off.  The S
// entries that show, query and set pictures are the library's
// (graphics/plots/picture_entries.h), since setting a parameter rederives the layout.
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;

constexpr int PICTURE_STATE_SIZE = 21;
constexpr int PICTURE_ROWS = 10;

// Kinds of picture parameters, by how they are applied.
enum picture_kind { PK_PLAIN = 0, PK_CEX = 1, PK_SRT = 3, PK_CRT = 4, PK_TRANSFORM = 6,
                    PK_CLIP = 7, PK_BOX = 8 };

struct picture_row {
    const char *name;
    picture_kind kind;
    int word;      // the mirrored word, or -1 when computed
    int count;     // values
    int position;  // first position in the state
};
extern const picture_row picture_par_table[PICTURE_ROWS];
extern const float picture_defaults[PICTURE_STATE_SIZE];

struct picture_recorder {
    float picture_state[PICTURE_STATE_SIZE] = {};        // the parameters as last recorded or set
    float saved_picture_state[PICTURE_STATE_SIZE] = {};  // the state at the end of the last picture
    bool saved_valid = false;
    s_object *current = nullptr;           // the picture being built, or null
    bool begun = false;                    // a picture was begun (.Begin.pic)
    bool step_open = false;                // a recording step is open
    long step_alloc = 0;                   // allocation frame to return to from a step
};

// The current values of a row's parameters, from bgrp().
void picture_current_values(const picture_row &row, float *out);
// The changed rows as named vectors (null, one vector, or a list), with
// the state brought up to date.
s_object *picture_par_changes(evaluator_record *ev);
// Picture index of a picture call name, or -1.
int picture_call_index(const char *name);

// The recording step of one primitive in picture mode.
void picture_begin_step(evaluator_record *ev);
// A call of k + 1 elements: the name, then copies of x and y (k >= 1, 2).
s_object *make_picture_call(const char *name, int k, const float *x, const float *y, long n,
                            evaluator_record *ev);
void picture_end_step(s_object *call, evaluator_record *ev);
// Drops the picture being built and closes any open step.
void picture_drop(evaluator_record *ev);
// Evaluates S code met in a picture or in the arguments of an operation.
s_object *picture_eval(s_object *expression, evaluator_record *ev);
// A single-precision vector of n values named name.
s_object *named_reals(const char *name, const float *values, long n, evaluator_record *ev);
