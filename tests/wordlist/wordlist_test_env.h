// Shared by the word list's tests: the private home with the program's
// message texts, settings keys of their own per test, a recorder of
// message boxes, and a view that only answers its client size.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/strings.h"
#include "platform/temp_home.h"
#include "render/squ_font.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "wordlist/squ_view_if.h"

class WordListEnvironment : public TempHome {
public:
    void SetUp() override {
        TempHome::SetUp();
        TextResClose();
        ASSERT_TRUE(TextResOpen(Utf8ToU16(std::string(QARN_BIN_DIR) + "/qarnu.txr").c_str(), -1, 0));
    }
};

// A key of its own below the profile, emptied first.
inline std::unique_ptr<TRegKey> FreshKey(const std::u16string& name) {
    std::unique_ptr<TRegKey> parent(AppProfile().CreateKey(u"WordListTests"));
    parent->DeleteKey(name.c_str());
    return std::unique_ptr<TRegKey>(parent->CreateKey(name.c_str()));
}

// Common, emptied first (the profile owns it).
inline TRegKey* FreshCommon() {
    TRegKey* common = AppProfile().GetCommonKey();
    common->DeleteValue(nullptr);
    return common;
}

// The view font table as a new program starts it.
inline void ResetViewFonts() { SquFonts() = SquFontTable(); }

struct RecordedBox {
    std::u16string text;
    std::u16string caption;
};

class BoxRecorder {
public:
    BoxRecorder() {
        old_ = SetMessageBoxHook([this](void*, const char16_t* text, const char16_t* caption, unsigned) {
            boxes.push_back({text ? text : u"", caption ? caption : u""});
            return kIdOk;
        });
    }
    ~BoxRecorder() { SetMessageBoxHook(old_); }
    std::vector<RecordedBox> boxes;

private:
    MessageBoxHook old_;
};

// A view with a client size and a background colour, nothing else.
class SizedView : public TSquareViewIF {
public:
    int ClientWidth() const override { return width; }
    int ClientHeight() const override { return height; }
    DrawContext* AcquireDC() override { return nullptr; }
    bool ReleaseDC() override { return false; }
    void InvalidatePaintBox() override { ++invalidations; }
    void SetPointerShape(int) override {}
    void SetBackgroundColor(COLORREF color) override { background = color; }
    void SetHintText(const char16_t*) override {}
    int GetScrollPos(int) const override { return -1; }
    void SetScrollPos(int, int) override {}
    void SetScrollRange(int, int, int) override {}
    void ShowScrollBar(int, bool) override {}
    void ScrollContents(int, int) override {}
    void SetTimer(int, int) override {}
    void KillTimer(int) override {}
    void ShowPopupMenu(const SquMenu&, int, int) override {}
    QObject* Window() override { return nullptr; }

    int width = 300;
    int height = 200;
    int invalidations = 0;
    COLORREF background = 0;
};
