#include "foundation/ui/button_texts.h"

#include <QCoreApplication>
#include <QTranslator>

#include <cstring>

#include "foundation/message_texts.h"

namespace {

struct ButtonText {
    const char* source;  // as the toolkit or a dialog's tr() names it
    uint32_t id;
    bool any_context;    // also in a dialog's own context (its tr())
};

// The standard buttons' texts of the toolkit's platform theme, and the
// button words the dialogs pass to tr().
constexpr ButtonText kButtons[] = {
    {"OK", 0x10000339, true},     {"Cancel", 0x1000033A, true},  {"&Cancel", 0x1000033A, true},
    {"&Yes", 0x1000033B, false},  {"&No", 0x1000033C, false},    {"Abort", 0x1000033D, false},
    {"Retry", 0x1000033E, false}, {"Ignore", 0x1000033F, false}, {"Help", 0x10000340, true},
    {"Close", 0x10000341, false}, {"Open", 0x10000342, false},   {"Save", 0x10000343, false},
    {"Apply", 0x10000344, false},
};

class TButtonTextTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char*, int) const override {
        const uint32_t id = ButtonTextId(context, source);
        const char16_t* text = id ? GetResText(id) : nullptr;
        return text && *text ? QString::fromUtf16(text) : QString();
    }
    bool isEmpty() const override { return false; }
};

}  // namespace

uint32_t ButtonTextId(const char* context, const char* source) {
    if (!source) return 0;
    const bool theme = context && std::strcmp(context, "QPlatformTheme") == 0;
    for (const ButtonText& b : kButtons)
        if ((theme || b.any_context) && std::strcmp(b.source, source) == 0) return b.id;
    return 0;
}

void InstallButtonTexts() {
    static TButtonTextTranslator* translator = nullptr;  // lives with the application
    if (translator || !QCoreApplication::instance()) return;
    translator = new TButtonTextTranslator(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator);
}
