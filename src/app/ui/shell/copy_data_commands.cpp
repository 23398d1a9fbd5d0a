// TMainMessages: the WM_COPYDATA command interface and the pop-up state it
// shares with the DDE service.
#include "app/ui/shell/copy_data_commands.h"

#include <algorithm>

#include <QComboBox>
#include <QTimer>

#include "app/ui/shell/main_messages.h"
#include "app/ui/shell/qarn_main.h"
#include "dictionary/find_str.h"
#include "foundation/debug_trace.h"
#include "groups/dic_group.h"
#include "groups/multi_qarn.h"
#include "langproc/langproc.h"
#include "langproc/match_info.h"
#include "settings/qn_profile.h"
#include "wordlist/squ_search_services.h"
#include "wordlist/ui/square_if.h"

namespace {

// The open group of the active page, or null.
MultiQarn* ActiveGroup(TQarnMain& form) {
    TSquareIF* page = form.ActivePage();
    return page && page->IsOpen() ? page->GetDic() : nullptr;
}

}  // namespace

CopyDataText ReadCopyDataText(const std::vector<uint8_t>& data) {
    CopyDataText out;
    if (data.empty()) return out;
    out.present = true;
    const size_t units = data.size() / 2;
    out.text.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        const char16_t c = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        if (c == 0) break;
        out.text.push_back(c);
    }
    return out;
}

uint32_t PackVersionText(const char16_t* text) {
    if (!text) return 0;
    uint32_t parts[3] = {0, 0, 0};
    const char16_t* p = text;
    for (int i = 0; i < 3; ++i) {
        if (*p < u'0' || *p > u'9') {
            if (i == 0) return 0;
            break;
        }
        uint32_t value = 0;
        for (; *p >= u'0' && *p <= u'9'; ++p) value = std::min<uint32_t>(value * 10 + (*p - u'0'), 0xFFFFFFu);
        parts[i] = value;
        if (*p != u'.') break;
        ++p;
    }
    return ((parts[0] & 0xFF) << 24) | ((parts[1] & 0xFF) << 16) | (parts[2] & 0xFFFF);
}

bool TMainMessages::EnsureDdeDicMan() {
    // The view's group, also when none of its dictionaries opened.
    TSquareIF* page = form_.ActivePage();
    if (!page || !page->Engine() || !page->Engine()->group || page->GetDicGroup().name.IsEmpty()) return false;
    MultiQarn* group = page->Engine()->group.get();
    if (group->Count() == 0) {
        dde_.reset();
        return false;
    }
    if (!dde_) {
        const auto& make = GetMainWindowServices().new_dde_dic_man;
        if (make) dde_ = make(group);
    }
    return dde_ != nullptr;
}

void TMainMessages::ReleaseDdeDicMan() { dde_.reset(); }

int64_t TMainMessages::EvCopyData(uint64_t code, const std::vector<uint8_t>& data, WindowHandle sender) {
    const CopyDataText t = ReadCopyDataText(data);
    const bool hasText = t.present && !t.text.empty();
    switch (code) {
        case kCopyAlive: return 1;
        case kCopyVersion: return PackVersionText(AppProfile().ReadString(u"Common", u"Version", u"").c_str());
        case kCopyExit:
            // After the answer has gone back: the close may end the program.
            QTimer::singleShot(0, &form_, [form = &form_] { form->ForceClose(); });
            return 1;
        case kCopyIsGroup: {
            if (!hasText) return 0;
            const char16_t* selected = AppGroups().GetSelName();
            TSquareIF* page = form_.ActivePage();
            if (!selected || !*selected || !page) return 0;
            MultiQarn* group = page->GetDic();
            if (!page->IsTempClosed() && !(page->IsOpen() && group && group->Count() > 0)) return 0;
            return t.text == selected ? 1 : 0;
        }
        case kCopySelectGroup:
            if (!hasText) return 0;
            form_.SelectGroupByName(t.text.c_str());
            return 1;
        case kCopyHasDictionary: {
            MultiQarn* group = ActiveGroup(form_);
            return group && group->Count() > 0 ? 1 : 0;
        }
        case kCopyReleaseDicMan: ReleaseDdeDicMan(); return 1;
        case kCopyPopupSearch:
        case kCopyPopupSearch2:
        case kCopyPopupSearch3:
            if (EnsureDdeDicMan() && hasText) {
                if (code == kCopyPopupSearch) dde_->PopupSearch(t.text, sender);
                else if (code == kCopyPopupSearch2) dde_->PopupSearch2(t.text, sender);
                else dde_->PopupSearch3(t.text, sender);
            }
            return 1;
        case kCopyPopupPoint:
            if (EnsureDdeDicMan() && t.present) dde_->SetPopupPoint(t.text);
            return 1;
        case kCopyPopupConfig:
            if (EnsureDdeDicMan() && hasText) dde_->PopupSearchConfig(t.text);
            return 1;
        case kCopyPopupDialog:
            if (EnsureDdeDicMan()) dde_->PopupSearchDialog();
            return 1;
        case kCopySourceUrl:
            if (EnsureDdeDicMan() && t.present) dde_->SetSourceUrl(t.text);
            return 1;
        case kCopySpellCheck:
            if (!EnsureDdeDicMan()) return -1;
            if (t.present) dde_->SetSpellText(t.text);
            return dde_->SpellCheck();
        case kCopySimulateInput:
            if (hasText) SimulateInputWord(t.text, -1, true);
            return 1;
        case kCopyUpdateFiles: {
            MultiQarn* group = ActiveGroup(form_);
            if (!group) return -1;
            const int count = group->Count();
            // The view may refuse to let its dictionaries go: nothing updated.
            if (!form_.TempClose(true)) return 0;
            int64_t answer = 1;
            const auto& update = GetMainWindowServices().update_backing_files;
            for (int i = 0; i < count && update; ++i) {
                if (!update(*group, i)) {
                    answer = i + 2;
                    break;
                }
            }
            form_.TempReopen(true);
            DebugTrace("%s:%d ret=%d", "TQarnMain::_EvCopyData", 259, static_cast<int>(answer));
            return answer;
        }
        default: return 0;
    }
}

void TMainMessages::SimulateInputWord(std::u16string text, int position, bool longest) {
    if (text.size() > kSimulateInputMax) text.resize(kSimulateInputMax);
    int pos = position;
    const char16_t* context = nullptr;
    const char16_t* word = GetWordAtPos(text.c_str(), &pos, &context);
    if (!word || !*word) return;
    const std::u16string candidate(word);
    const QString current = form_.WordBox()->currentText();
    MultiQarn* group = longest ? ActiveGroup(form_) : nullptr;
    if (group && group->Count() > 0) {
        MatchArray matches;
        // The context lies before the word in the same text: both point into it.
        if (group->LangProcSearch(word, context, pos, SquPopupSearchFlags(), &matches) > 0 &&
            matches.Count() > 0) {
            const char16_t* shown = GetDisplayWord(matches.Item(matches.Count() - 1)->word.c_str());
            if (QString::fromUtf16(shown) != current) form_.SetWordAndSearch(shown, true);
            return;
        }
    }
    if (QString::fromUtf16(candidate.c_str()) != current) form_.SetWordAndSearch(candidate.c_str(), true);
}
