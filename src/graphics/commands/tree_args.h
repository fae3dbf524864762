// The cluster tree that plclust and clorder read: its merge matrix, merge
// heights and leaf order taken from a structure and checked, so that the
// layout and the reordering only ever index inside their vectors.
#pragma once
#ifndef KELB_IN_GRAPHICS_COMMANDS
#error "graphics/commands/tree_args.h is private to src/graphics/commands/: include graphics/commands/commands.h"
#endif

#include <cstdint>

class command_frame;

struct tree_args {
    int32_t merge = 0;   // integer matrix entry, N - 1 rows by 2 (NA refused by the check)
    int32_t height = 0;  // real entry, N - 1 values
    int32_t order = 0;   // integer entry, at least N values
    int32_t N = 0;       // leaves in the tree: merges + 1
    int32_t *m1 = nullptr, *m2 = nullptr;  // the two columns of merge
    float *h = nullptr;
    int32_t *o = nullptr;
};

// The components of the structure `tree` designates, in the order merge,
// height, order.  Returns 0, or the 3 of the command's error line.
int32_t read_tree(command_frame &f, int32_t tree, tree_args &t);
// The merges name leaves 1 to `leaves` (-j) and earlier merges (k below
// the row); with `once`, each leaf and each earlier merge exactly once,
// which a walk of the tree needs.  An empty message when they do.
const char *tree_fault(const tree_args &t, int32_t leaves, bool once);
