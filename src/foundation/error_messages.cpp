#include "foundation/error_messages.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "foundation/message_texts.h"

namespace {

bool HasText(const char16_t* text) { return text && text[0]; }

}  // namespace

uint32_t ErrorMessageId(int number) {
    if (number >= 1 && number <= 511) return kMsgEngineErrorBase + static_cast<uint32_t>(number);
    return static_cast<uint32_t>(number);
}

uint32_t ErrorBoxMessageId(int number) {
    if (number >= 1 && number <= 44) return kMsgEngineErrorBase + static_cast<uint32_t>(number);
    if (number >= 45 && number <= 511) return kMsgEngineErrorOther;
    return static_cast<uint32_t>(number);
}

__tnstrW ErrorCodeSuffix(int number) {
    char text[24];
    if (static_cast<uint32_t>(number) > 0x0FFFFFFF && number > 0) {
        std::snprintf(text, sizeof text, "[%04X]", static_cast<unsigned>(number) - 0x10000000u);
    } else {
        std::snprintf(text, sizeof text, "[%d]", number);
    }
    return __tnstrW(text, true);
}

__tnstrW BuildErrorMessage(uint32_t id, int number, const char16_t* argument) {
    try {
        const char16_t* text = GetResText(id);
        if (!HasText(text)) {
            if (argument) return __tnstrW(argument) + ErrorCodeSuffix(number).c_str();
            if (number < 0) return __tnstrW();
            text = kUndefinedErrorText;
            argument = u"";
        }
        if (!argument) {
            // Shown without a file: the placeholder (and any "%%") must not
            // reach the user as it stands.
            if (ValidateFormat(text, "w")) return FormatStr(text, u"");
            if (ValidateFormat(text, "")) return FormatStr(text);
            return __tnstrW(text);
        }
        __tnstrW message;
        if (ValidateFormat(text, "w")) {
            message = FormatStr(text, argument);
        } else {
            message = __tnstrW(text);  // no usable placeholder: the text alone
        }
        message.tnstrAppend(ErrorCodeSuffix(number).c_str());
        return message;
    } catch (const std::bad_alloc&) {
        return __tnstrW(kOutOfMemoryText);
    }
}

int ShowErrorMessage(void* owner, int number, const char16_t* argument, const char16_t* caption) {
    if (!caption) caption = GetResText(kMsgErrorCaption);
    __tnstrW message = BuildErrorMessage(ErrorBoxMessageId(number), number, argument);
    if (message.view() == kOutOfMemoryText) return ShowMessageBox(nullptr, kOutOfMemoryText, u"", kMbIconError);
    return ShowMessageBox(owner, message.c_str(), caption, kMbOk | kMbIconWarning);
}

__tnstrW FormatErrorMessage(int number, const char16_t* argument) {
    return BuildErrorMessage(ErrorMessageId(number), number, argument);
}

__tnstrW FormatMessageText(uint32_t id, const char* kinds, ...) {
    const char16_t* text = GetResText(id);
    if (!text) return __tnstrW();
    if (!ValidateFormat(text, kinds ? kinds : "")) return __tnstrW(text);
    va_list args;
    va_start(args, kinds);
    __tnstrW message = VFormatStr(text, args);
    va_end(args);
    return message;
}

int ShowMessageById(void* owner, uint32_t text_id, uint32_t caption_id, unsigned flags) {
    const char16_t* caption = caption_id ? GetResText(caption_id) : u"";
    return ShowMessageBox(owner, GetResText(text_id), caption, flags);
}

const char16_t* GetResTextDefault(uint32_t id) { return GetResText(id); }
