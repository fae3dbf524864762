// Helpers of the structure, frame and class tests on either fixture: the
// text of a raised error or warning, small vectors and lists, and
// evaluation frames made by hand (frame objects, name tables, argument
// counts) unless the fixture's evaluator opens them
// (structure_support.h).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/core.h"
#include "raised.h"
#include "storage/storage.h"

namespace structure_test {

using kelb_test::error_of;
using kelb_test::warning_of;

template <typename Base>
class StructureTestOn : public Base {
  protected:
    using Base::ev;
    void SetUp() override {
        Base::SetUp();
        saved_options = *ev->options;
        saved = *ev;
        saved_frame_count = ev->Frames ? ev->Frames->length : 0;
        if (evaluator_frames()) {
            // A fresh task: the previous test's clearing freed the old frames.
            ev->cur_frame = 0;
            ev->Frames->length = 0;
        }
        ensure_frames(8);
        set_alloc(1, ev);
    }
    void TearDown() override {
        if (ev && blt_in_NULL) {
            *ev->options = saved_options;
            clear_alloc(CONSTANT_FRAME, ev);
            set_alloc(1, ev);
            ev->Frames = saved.Frames;
            ev->cur_frame = saved.cur_frame;
            ev->cur_frame_obj = saved.cur_frame_obj;
            ev->arg_slots = saved.arg_slots;
            ev->special_names = saved.special_names;
            ev->running = saved.running;
            ev->session_db = saved.session_db;
            if (own_tables)
                for (long f = 1; f < kFrames; f++) ev->f_tables[f] = nullptr;
            if (evaluator_frames()) {
                // The frames' storage is gone: none of them is open any more.
                close_open_frames();
                ev->Frames->length = static_cast<int32_t>(saved_frame_count);
            }
        }
        Base::TearDown();
    }

    static constexpr long kFrames = 16;

    // The evaluator's frame lists are up, its frames opened by open_frames
    // and entered by enter_open_frame (a fixture with the evaluator up);
    // without them every frame is made by hand.
    virtual bool evaluator_frames() const { return false; }
    virtual void open_frames(long) {}
    virtual bool enter_open_frame(long) { return false; }
    virtual void close_open_frames() {}

    // Frames 1..n open: by the evaluator when its lists are up, else made by
    // hand.
    void ensure_frames(long n) {
        if (evaluator_frames()) open_frames(n);
        else make_frames_by_hand(n);
    }

    // Frame objects, name tables, argument counts and special-name lists
    // for frames 1..n, made by hand.
    void make_frames_by_hand(long n) {
        static s_object *frames = nullptr, *slots = nullptr, *specials = nullptr;
        static name_table *tables[kFrames + 1];
        long previous = set_alloc(CONSTANT_FRAME, ev);
        if (!frames) {
            frames = alcvec(S_MODE_LIST, kFrames, ev);
            slots = alcvec(S_MODE_INT, kFrames, ev);
            specials = alcvec(S_MODE_LIST, kFrames, ev);
        }
        if (!ev->Frames) ev->Frames = frames;
        for (long i = 0; i < kFrames; i++) {
            if (ev->Frames == frames) frames->value.tree[i] = alcvec(S_MODE_LIST, 0, ev);
            slots->value.Long[i] = 0;
            specials->value.tree[i] = blt_in_NULL;
        }
        // Clearing the frames may shorten the per-frame lists.
        slots->length = specials->length = static_cast<int32_t>(kFrames);
        ev->arg_slots = slots;
        ev->special_names = specials;
        if (!ev->f_tables) {
            ev->f_tables = tables;
            own_tables = true;
        }
        own_tables = ev->f_tables == tables;
        if (ev->Frames->length < n) ev->Frames->length = static_cast<int32_t>(n);
        set_alloc(previous, ev);
    }
    // Makes f the current evaluation frame and the allocation frame.
    void enter_frame(long f) {
        if (evaluator_frames() && enter_open_frame(f)) return;
        // A frame object set up by hand.
        ev->cur_frame = f;
        ev->cur_frame_obj = get_frame_pointer(f, ev);
        set_alloc(f, ev);
    }

    // ---- small objects ----
    s_object *num(std::initializer_list<double> values) {
        s_object *v = alcvec(S_MODE_DOUBLE, static_cast<long>(values.size()), ev);
        long i = 0;
        for (double d : values) v->value.Double[i++] = d;
        return v;
    }
    s_object *ints(std::initializer_list<int32_t> values) {
        s_object *v = alcvec(S_MODE_INT, static_cast<long>(values.size()), ev);
        long i = 0;
        for (int32_t d : values) v->value.Long[i++] = d;
        return v;
    }
    s_object *chr(std::initializer_list<const char *> values) {
        s_object *v = alcvec(S_MODE_CHAR, static_cast<long>(values.size()), ev);
        long i = 0;
        for (const char *s : values) v->value.String[i++] = make_name(s, ev)->value.Char;
        return v;
    }
    // A list of the given elements, named by `names` (empty: no names).
    s_object *list(std::vector<s_object *> elements, std::vector<const char *> names = {}) {
        s_object *l = alcvec(S_MODE_LIST, static_cast<long>(elements.size()), ev);
        for (size_t i = 0; i < elements.size(); i++) {
            s_object *el = elements[i];
            if (i < names.size()) el->name = make_name(names[i], ev)->value.Char;
            l->value.tree[i] = el;
        }
        return l;
    }
    // A structure of class "structure" with the given components.
    s_object *structure(std::vector<s_object *> parts, std::vector<const char *> names) {
        s_object *s = list(parts, names);
        s->mode = S_MODE_STRUCTURE;
        s->Class = s_structure_class();
        return s;
    }
    s_object *name(const char *text) { return make_name(text, ev); }
    static std::vector<std::string> strings(s_object *v) {
        std::vector<std::string> out;
        if (!v || v->mode != S_MODE_CHAR) return out;
        for (long i = 0; i < v->length; i++) out.emplace_back(v->value.String[i]);
        return out;
    }
    static std::vector<std::string> element_names_of(s_object *l) {
        std::vector<std::string> out;
        for (long i = 0; i < l->length; i++)
            out.emplace_back(l->value.tree[i]->name ? l->value.tree[i]->name : "");
        return out;
    }

    options_record saved_options{};
    evaluator_record saved{};
    long saved_frame_count = 0;
    bool own_tables = false;
};

}  // namespace structure_test
