// Message printing and wrapping: error and warning texts and cat() fill
// output broken into lines of the page width with tab-indented
// continuations, and the writing of prompts.
#pragma once

#include "io/streams.h"

struct evaluator_record;

long print_message2(const char *text, long column, S_newio_stream *stream, long width,
                    long indent, evaluator_record *ev);
long print_message(const char *text, long column, S_newio_stream *stream, evaluator_record *ev);
long print_err_message(const char *text, long column, S_newio_stream *stream,
                       evaluator_record *ev);
void command_prompt(const char *prompt, S_newio_stream *stream, evaluator_record *ev);
int set_history_prompt();
// The page width of a stream name ("stdout" or "stderr"): the width option,
// or the console width when the option is automatic (top bit set).
long message_page_width(const char *stream_name, evaluator_record *ev);
