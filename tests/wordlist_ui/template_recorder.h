// A template writer that records each word it writes and whether it was
// flagged as the last record. Its own file: the converter's error names
// clash with the dictionary engine's, which the page fixtures include.
#pragma once

#include <string>
#include <utility>
#include <vector>

class Dictionary;

using TemplateLog = std::vector<std::pair<std::u16string, bool>>;
Dictionary* NewRecordingUserFile(TemplateLog* log);
