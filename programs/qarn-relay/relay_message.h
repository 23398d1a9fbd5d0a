// What the relay makes of one message of the browser's native-messaging
// stream: the JSON string decoded, and the command it names.
//
// Threads: pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The command text of a message: a JSON string value decoded (escapes and
// all); a message that is not a JSON string is taken as it stands.
std::string DecodeRelayText(std::string_view message);

struct RelayCommand {
    uint64_t code = 0;      // 0: nothing to send
    bool with_text = false;
    std::u16string text;
};

// The command a text names: "p:Dictionary,SetUrl," 263, "...PopupSearch3,"
// 258, "...Close," 129 (no data), "p:Simulate,InputWord3," 291; the text
// after the prefix goes as UTF-16. "open_pipe", "close_pipe" and their
// leading parts, and everything else, send nothing.
RelayCommand ParseRelayCommand(std::string_view text);
