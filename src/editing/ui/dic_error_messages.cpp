/*
 * Leads dictionary errors to the common warning box. A plain code goes there with its argument,
 * after a question if it is the long-headword code; the group functions first fetch the code and
 * the dictionary's name from the group, and pass the box's answer back.
 */
#include "editing/ui/dic_error_messages.h"

#include "foundation/error_messages.h"
#include "foundation/message_texts.h"
#include "foundation/ui/choice_dialog.h"
#include "groups/multi_qarn.h"
#include "history/history_main.h"

namespace {
constexpr int kMsgLongQuestion = 0x10000233;
constexpr int kMsgDetails = 0x1000023C;
constexpr int kMsgIgnore = 0x1000023D;
constexpr int kLongHelpContext = 704;
constexpr int kChoiceFirstButton = 161;
}  // namespace

void ShowDicOpenError(QWidget* owner, int code, const char16_t* argument, const char16_t* caption) {
    // The code is tested first, so other codes never bring up the question.
    if (code == kErrLongHeadword &&
        ShowChoiceDialog(owner, GetResText(kErrorCaptionId), GetResText(kMsgLongQuestion), GetResText(kMsgDetails),
                         GetResText(kMsgIgnore), kLongHelpContext) != kChoiceFirstButton)
        return;
    ShowErrorMessage(owner, code, argument, caption);
}

int ShowActiveDicError(QWidget* owner) { return ShowGroupDicError(owner, GetUIMainActiveGroup()); }

int ShowGroupDicError(QWidget* owner, MultiQarn* group) {
    if (!group) return ShowErrorMessage(owner, kErrorCaptionId, nullptr, nullptr);
    const int n = group->GetErrorDic();
    // An index outside the group gives an empty name: with three dictionaries, -1 and 3 both do.
    // The local string keeps the characters alive during the call below.
    const __tnstrW name = n >= 0 && n < group->Count() ? group->HeadingName(n) : __tnstrW(u"");
    return ShowErrorMessage(owner, group->GetError(), name.c_str(), nullptr);
}
