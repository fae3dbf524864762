/* Routines that the compiled-code interface tests load and call: .C-style
   routines taking data pointers, a .Call-style routine, a routine that
   changes the rounding mode, one taking 128 argument words, and routines
   that misbehave: writing outside their arguments, faulting, aborting and
   recursing without end.  Built
   twice: KELB_SECOND names the second library, which defines ff_which too. */
#include <fenv.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#ifndef KELB_SECOND

void ff_scale(double *x, int *n, double *factor) {
    for (int i = 0; i < *n; i++) x[i] *= *factor;
}

/* Doubles a, then adds it into b: b comes out 3 times its value unless a
   and b are one block. */
void ff_double_into(double *a, double *b, int *n) {
    for (int i = 0; i < *n; i++) {
        a[i] *= 2;
        b[i] += a[i];
    }
}

/* Adds the second integer into the first. */
void ff_add_int(int *x, int *by) { *x += *by; }

/* A .Call routine handing back its argument. */
void *ff_identity(void *x) { return x; }

void ff_round_up(void) { fesetround(FE_UPWARD); }

/* The sum of all 128 words. */
uintptr_t ff_sum128(uintptr_t a0, uintptr_t a1, uintptr_t a2, uintptr_t a3, uintptr_t a4, uintptr_t a5, uintptr_t a6, uintptr_t a7, uintptr_t a8, uintptr_t a9, uintptr_t a10, uintptr_t a11, uintptr_t a12, uintptr_t a13, uintptr_t a14, uintptr_t a15, uintptr_t a16, uintptr_t a17, uintptr_t a18, uintptr_t a19, uintptr_t a20, uintptr_t a21, uintptr_t a22, uintptr_t a23, uintptr_t a24, uintptr_t a25, uintptr_t a26, uintptr_t a27, uintptr_t a28, uintptr_t a29, uintptr_t a30, uintptr_t a31, uintptr_t a32, uintptr_t a33, uintptr_t a34, uintptr_t a35, uintptr_t a36, uintptr_t a37, uintptr_t a38, uintptr_t a39, uintptr_t a40, uintptr_t a41, uintptr_t a42, uintptr_t a43, uintptr_t a44, uintptr_t a45, uintptr_t a46, uintptr_t a47, uintptr_t a48, uintptr_t a49, uintptr_t a50, uintptr_t a51, uintptr_t a52, uintptr_t a53, uintptr_t a54, uintptr_t a55, uintptr_t a56, uintptr_t a57, uintptr_t a58, uintptr_t a59, uintptr_t a60, uintptr_t a61, uintptr_t a62, uintptr_t a63, uintptr_t a64, uintptr_t a65, uintptr_t a66, uintptr_t a67, uintptr_t a68, uintptr_t a69, uintptr_t a70, uintptr_t a71, uintptr_t a72, uintptr_t a73, uintptr_t a74, uintptr_t a75, uintptr_t a76, uintptr_t a77, uintptr_t a78, uintptr_t a79, uintptr_t a80, uintptr_t a81, uintptr_t a82, uintptr_t a83, uintptr_t a84, uintptr_t a85, uintptr_t a86, uintptr_t a87, uintptr_t a88, uintptr_t a89, uintptr_t a90, uintptr_t a91, uintptr_t a92, uintptr_t a93, uintptr_t a94, uintptr_t a95, uintptr_t a96, uintptr_t a97, uintptr_t a98, uintptr_t a99, uintptr_t a100, uintptr_t a101, uintptr_t a102, uintptr_t a103, uintptr_t a104, uintptr_t a105, uintptr_t a106, uintptr_t a107, uintptr_t a108, uintptr_t a109, uintptr_t a110, uintptr_t a111, uintptr_t a112, uintptr_t a113, uintptr_t a114, uintptr_t a115, uintptr_t a116, uintptr_t a117, uintptr_t a118, uintptr_t a119, uintptr_t a120, uintptr_t a121, uintptr_t a122, uintptr_t a123, uintptr_t a124, uintptr_t a125, uintptr_t a126, uintptr_t a127) {
    return a0 + a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10 + a11 + a12 + a13 + a14 + a15 + a16 + a17 + a18 + a19 + a20 + a21 + a22 + a23 + a24 + a25 + a26 + a27 + a28 + a29 + a30 + a31 + a32 + a33 + a34 + a35 + a36 + a37 + a38 + a39 + a40 + a41 + a42 + a43 + a44 + a45 + a46 + a47 + a48 + a49 + a50 + a51 + a52 + a53 + a54 + a55 + a56 + a57 + a58 + a59 + a60 + a61 + a62 + a63 + a64 + a65 + a66 + a67 + a68 + a69 + a70 + a71 + a72 + a73 + a74 + a75 + a76 + a77 + a78 + a79 + a80 + a81 + a82 + a83 + a84 + a85 + a86 + a87 + a88 + a89 + a90 + a91 + a92 + a93 + a94 + a95 + a96 + a97 + a98 + a99 + a100 + a101 + a102 + a103 + a104 + a105 + a106 + a107 + a108 + a109 + a110 + a111 + a112 + a113 + a114 + a115 + a116 + a117 + a118 + a119 + a120 + a121 + a122 + a123 + a124 + a125 + a126 + a127;
}

/* Stores the sum of the other 127 words through the first one. */
void ff_store127(uintptr_t *out, uintptr_t a1, uintptr_t a2, uintptr_t a3, uintptr_t a4, uintptr_t a5, uintptr_t a6, uintptr_t a7, uintptr_t a8, uintptr_t a9, uintptr_t a10, uintptr_t a11, uintptr_t a12, uintptr_t a13, uintptr_t a14, uintptr_t a15, uintptr_t a16, uintptr_t a17, uintptr_t a18, uintptr_t a19, uintptr_t a20, uintptr_t a21, uintptr_t a22, uintptr_t a23, uintptr_t a24, uintptr_t a25, uintptr_t a26, uintptr_t a27, uintptr_t a28, uintptr_t a29, uintptr_t a30, uintptr_t a31, uintptr_t a32, uintptr_t a33, uintptr_t a34, uintptr_t a35, uintptr_t a36, uintptr_t a37, uintptr_t a38, uintptr_t a39, uintptr_t a40, uintptr_t a41, uintptr_t a42, uintptr_t a43, uintptr_t a44, uintptr_t a45, uintptr_t a46, uintptr_t a47, uintptr_t a48, uintptr_t a49, uintptr_t a50, uintptr_t a51, uintptr_t a52, uintptr_t a53, uintptr_t a54, uintptr_t a55, uintptr_t a56, uintptr_t a57, uintptr_t a58, uintptr_t a59, uintptr_t a60, uintptr_t a61, uintptr_t a62, uintptr_t a63, uintptr_t a64, uintptr_t a65, uintptr_t a66, uintptr_t a67, uintptr_t a68, uintptr_t a69, uintptr_t a70, uintptr_t a71, uintptr_t a72, uintptr_t a73, uintptr_t a74, uintptr_t a75, uintptr_t a76, uintptr_t a77, uintptr_t a78, uintptr_t a79, uintptr_t a80, uintptr_t a81, uintptr_t a82, uintptr_t a83, uintptr_t a84, uintptr_t a85, uintptr_t a86, uintptr_t a87, uintptr_t a88, uintptr_t a89, uintptr_t a90, uintptr_t a91, uintptr_t a92, uintptr_t a93, uintptr_t a94, uintptr_t a95, uintptr_t a96, uintptr_t a97, uintptr_t a98, uintptr_t a99, uintptr_t a100, uintptr_t a101, uintptr_t a102, uintptr_t a103, uintptr_t a104, uintptr_t a105, uintptr_t a106, uintptr_t a107, uintptr_t a108, uintptr_t a109, uintptr_t a110, uintptr_t a111, uintptr_t a112, uintptr_t a113, uintptr_t a114, uintptr_t a115, uintptr_t a116, uintptr_t a117, uintptr_t a118, uintptr_t a119, uintptr_t a120, uintptr_t a121, uintptr_t a122, uintptr_t a123, uintptr_t a124, uintptr_t a125, uintptr_t a126, uintptr_t a127) {
    *out = a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10 + a11 + a12 + a13 + a14 + a15 + a16 + a17 + a18 + a19 + a20 + a21 + a22 + a23 + a24 + a25 + a26 + a27 + a28 + a29 + a30 + a31 + a32 + a33 + a34 + a35 + a36 + a37 + a38 + a39 + a40 + a41 + a42 + a43 + a44 + a45 + a46 + a47 + a48 + a49 + a50 + a51 + a52 + a53 + a54 + a55 + a56 + a57 + a58 + a59 + a60 + a61 + a62 + a63 + a64 + a65 + a66 + a67 + a68 + a69 + a70 + a71 + a72 + a73 + a74 + a75 + a76 + a77 + a78 + a79 + a80 + a81 + a82 + a83 + a84 + a85 + a86 + a87 + a88 + a89 + a90 + a91 + a92 + a93 + a94 + a95 + a96 + a97 + a98 + a99 + a100 + a101 + a102 + a103 + a104 + a105 + a106 + a107 + a108 + a109 + a110 + a111 + a112 + a113 + a114 + a115 + a116 + a117 + a118 + a119 + a120 + a121 + a122 + a123 + a124 + a125 + a126 + a127;
}

int ff_which(void) { return 1; }

/* Sets n text pointers, whatever the length of the vector. */
void ff_name_all(char **s, int *n) {
    for (int i = 0; i < *n; i++) s[i] = "x";
}

/* Copies a text into the first string, whatever its length. */
void ff_copy_text(char **s) { strcpy(s[0], "longer text"); }

/* Writes the element before the first one. */
void ff_write_before(int *x) { x[-1] = 7; }

/* Not the null pointer, which the sanitizers report before any fault. */
void ff_segfault(void) { *(volatile int *)(uintptr_t)64 = 1; }

void ff_abort(void) { abort(); }

/* Each level keeps a buffer live across the call, so no level is a tail call. */
static int ff_deeper(volatile char *above, long depth) {
    volatile char buf[512];
    buf[0] = above ? above[0] : 0;
    buf[depth % 512] = (char)depth;
    return ff_deeper(buf, depth + 1) + buf[0];
}

void ff_recurse(int *result) { *result = ff_deeper(0, 0); }

#else

int ff_which(void) { return 2; }
int ff_only_second(void) { return 22; }

#endif
