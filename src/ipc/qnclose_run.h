// The quit program's run: ask a running application to end (WM_CLOSE,
// then the exit command 8) and wait until it has, asking the user to
// close it by hand while it does not. The question is a callback so that
// the program shows a message box and tests answer it.
//
// Threads: the calling thread only.
#pragma once

#include <functional>

// ask answers true for OK (try again) and false for Cancel. Answers the
// program's exit code, always 0.
int RunQnClose(const std::function<bool()>& ask);

inline constexpr int kQnCloseSendTimeoutMs = 300;
inline constexpr int kQnCloseWaitMs = 800;
