// What word editing offers the areas that do not link it, and what it takes
// from them: the edit dialog's translation pop-up (the pop-up search's
// cloud translation) and the label menu of the search dialogs' pattern
// boxes (the word editor's labels).
#include "program_services.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "editing/label_list.h"
#include "editing/ui/labeling_menu.h"
#include "editing/ui/word_edit_host.h"
#include "groups/ui/label_menu.h"
#include "platform/ui/app_message.h"
#include "popup/ui/popup_services.h"

namespace {

// The edit dialog's translation, shown as the pop-up search shows it; the
// translation asks for its key when none is set.
class TPopupTranslation : public TTranslationPopup {
public:
    void Show(QWidget* owner, QPoint at, const char16_t* text) override {
        TPopupServices& services = PopupServices();
        if (!text || !*text || !services.translate) return;
        services.translate(owner, at.x(), at.y(), text);
    }
};

// The pattern boxes of a full-text dialog hold the label menu while the
// dialog is shown; a label chosen in one of them goes to its dialog as
// kMsgLabelMenuItem, so that the dialog puts it in as it puts text there
// (a dialog that does not take it gets it at the caret).
class TEditingLabelSource : public TLabelMenuSource {
public:
    TEditingLabelSource() {
        SetLabelTargetRouter([this](QWidget* target, int number) { return Route(target, number); });
    }
    void Acquire(QWidget* const* edits, int count) override {
        for (int i = 0; i < count; ++i)
            if (edits[i]) edits_.emplace_back(edits[i]);
        AcquireLabelingMenu();
        ++held_;
    }
    void Release() override {
        if (held_ == 0) return;
        --held_;
        ReleaseLabelingMenu();
        if (held_ == 0) edits_.clear();
    }
    __tnstrW FindLabelMenuItem(int number) override {
        const ListArray* labels = GetLabelList();
        std::u16string text;
        int counter = 0;
        if (!labels || !GetLabelText(&text, *labels, number, &counter)) return __tnstrW();
        return __tnstrW(std::u16string_view(text));
    }

private:
    bool Route(QWidget* target, int number) {
        const bool ours =
            std::any_of(edits_.begin(), edits_.end(), [&](const QPointer<QWidget>& e) { return e == target; });
        if (!ours || !target->window()) return false;
        return SendAppMessage(target->window(), kMsgLabelMenuItem, static_cast<uintptr_t>(number), 0) != 0;
    }

    std::vector<QPointer<QWidget>> edits_;
    int held_ = 0;
};

}  // namespace

void InstallProgramEditingServices() {
    static TPopupTranslation translation;
    SetTranslationPopup(&translation);
    static TEditingLabelSource labels;
    SetLabelMenuSource(&labels);
}
