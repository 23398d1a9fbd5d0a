/*
 * Connects template expansion with the one-line input dialog: the registered callback hands over
 * owner, prompt and answer and returns the dialog's own result.
 */
#include "app/ui/template_asker.h"

#include <QWidget>

#include "desktop/ui/line_edit_dialog.h"
#include "foundation/template_text.h"

bool AskTemplateText(void* owner, const char16_t* prompt, __tnstrW& answer) {
    return InputLineDialog(static_cast<QWidget*>(owner), u"Template Text", answer, 80, prompt, 0, false, -1, false,
                           false, nullptr, nullptr);
}

void InstallTemplateTextAsker() { SetTemplateAsker(AskTemplateText); }
