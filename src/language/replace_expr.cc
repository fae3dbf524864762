// The call form of a replacement assignment, as the parser's builders need
// it for .Internal forms: the left side's call with the right side appended.
#include "language/replace_expr.h"

#include "core/core.h"
#include "storage/storage.h"

s_object *s_replace_expression(s_object *assignment, evaluator_record *ev) {
    if (!assignment || assignment->length < 2) return assignment;
    s_object *lhs = assignment->value.tree[0];
    if (lhs && lhs->mode == TOK_DOTS_CALL && lhs->length > 0) lhs = lhs->value.tree[0];
    // A plain name (or anything else that is no call) has no call form.
    if (!lhs || lhs->mode != TOK_CALL) return lhs;
    s_object *form = alcvec(TOK_CALL, static_cast<long>(lhs->length) + 1, ev);
    for (int32_t i = 0; i < lhs->length; i++) form->value.tree[i] = lhs->value.tree[i];
    form->value.tree[lhs->length] = assignment->value.tree[1];
    return form;
}
