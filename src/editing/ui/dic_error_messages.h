// The two ways a dictionary error reaches the user: an error code with its
// argument (usually the dictionary's name) in the common warning box, and
// the active group's last error with the name of the dictionary it last
// used. Code 27 (a headword over 1024 bytes) first asks whether to see the
// details; only the first button shows the box.
// Threads: GUI thread only.
#pragma once

class MultiQarn;
class QWidget;

inline constexpr int kErrorCaptionId = 0x100000B9;
inline constexpr int kErrLongHeadword = 27;

// caption null: the standard caption.
void ShowDicOpenError(QWidget* owner, int code, const char16_t* argument, const char16_t* caption);
// Answers the warning box's answer.
int ShowActiveDicError(QWidget* owner);
// The same for a given group (null: no group).
int ShowGroupDicError(QWidget* owner, MultiQarn* group);
