// The library's message texts: the error numbers of the engine, and the
// texts of the check and the optimisation, kept as UTF-8 here and
// handed out as CP932 bytes ("%s" stands for the dictionary's name, which
// the caller fills in).
#pragma once

#include <string>

namespace qnapiw_api {

// The CP932 text of a number, empty for a number without one.
const std::string& MessageText(int number);

}  // namespace qnapiw_api
