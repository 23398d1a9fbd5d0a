// Error messages: an engine error number or a message id turned into the
// text a user sees, the same way everywhere. Numbers 1 to 511 pick a text of
// the engine's error block (message id 0x100000CF + number; in boxes numbers
// 45 to 511 share the text 0x100000FD); a number of 0 or less, or of 512 and
// more, is a message id itself. An argument (usually a file name) is put
// into the text's one "%s" placeholder and the number follows in brackets,
// "[%d]", or "[%04X]" with the id less 0x10000000 for a message id, so that
// a user's report names it.
//
// Texts read from the catalogue are checked before they are used as
// formats; a text whose placeholders do not fit is shown as it stands.
// Boxes go through ShowMessageBox (message_box.h).
// Threads: any thread; the box hook decides how to reach the user.
#pragma once

#include <cstdint>

#include "foundation/strings.h"

inline constexpr const char16_t* kUndefinedErrorText = u"Undefined error message or load error";
inline constexpr const char16_t* kOutOfMemoryText = u"Out of memory";

// Message id of an error number, as FormatErrorMessage maps it.
uint32_t ErrorMessageId(int number);
// Message id of an error number, as ShowErrorMessage maps it.
uint32_t ErrorBoxMessageId(int number);
// "[16]" or, for a message id, "[0244]".
__tnstrW ErrorCodeSuffix(int number);
// Builds the message of a message id with an optional argument.
__tnstrW BuildErrorMessage(uint32_t id, int number, const char16_t* argument);

// Shows the message in a warning box (caption: the given one, else text
// 0x100000B9); answers the box's answer.
int ShowErrorMessage(void* owner, int number, const char16_t* argument, const char16_t* caption);
__tnstrW FormatErrorMessage(int number, const char16_t* argument);
// printf-style with the text of `id` as the format. `kinds` names the
// arguments that follow (FormatArg letters, strings.h); a text that does not
// consume exactly those is answered as it stands.
__tnstrW FormatMessageText(uint32_t id, const char* kinds, ...);
// A box with the two texts (no caption for caption_id 0).
int ShowMessageById(void* owner, uint32_t text_id, uint32_t caption_id, unsigned flags);
const char16_t* GetResTextDefault(uint32_t id);
