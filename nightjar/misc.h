// Module misc: message boxes and the common error format of the core.
#pragma once

// Formats the text (printf rules, cut to 8191 characters) into the module's
// message buffer and shows it in a task-modal box with an OK button.
int MSC_message_box(const char *caption, const char *format, ...);
// The core's own errors: caption "error", text "error in %s (%s at %d):\n\n%s".
// The function, module and number each caller passes are fixed parts of that
// message's text, as users have seen it: they are not this source's names and
// line numbers, and stay as they are when the code moves.
int MSC_error(const char *function, const char *module, int line, const char *message);
// Diagnostics that no operation calls.
void MSC_show_error();
void MSC_dump_mem(const void *data, unsigned count);
