// The questions of the template texts (ExpandTemplateText,
// foundation/template_text.h) through the one-line input dialog: caption
// "Template Text", the prompt as the label, the default as the initial
// text, at most 80 characters. InstallTemplateTextAsker makes it the asker
// that template expansion uses; the application calls it at start-up.
//
// Threads: the GUI thread.
#pragma once

#include "foundation/strings.h"

bool AskTemplateText(void* owner, const char16_t* prompt, __tnstrW& answer);
void InstallTemplateTextAsker();
