// A page of the word list over a real group, shown offscreen: three
// dictionaries made by the engine for the test (the words w000..w299 dealt
// over them, plus a tall entry at each end), the language processors
// wired as the program wires them, a TSquareView whose paint box draws
// through the page, the item columns of this screen and the recording
// main-window fakes. A forwarding handler counts what the view asks the
// page to paint.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "conversion/real_engine.h"
#include "dictionary/dic_header.h"
#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "platform/temp_home.h"
#include "regexp/regexp_test_support.h"
#include "render/image.h"
#include "render/renderer.h"
#include "render/squ_font.h"
#include "ui_support/ui_env.h"
#include "wordlist/squ_ui_fakes.h"
#include "wordlist/squre.h"
#include "wordlist/ui/item_layout.h"
#include "wordlist/ui/square_view.h"
#include "wordlist/view_switches.h"
#include "platform/event_wait.h"

// The mark icons from the data copied beside the programs.
inline QByteArray LoadTestImage(int id) {
    QFile file(QString::fromUtf8(QARN_BIN_DIR) + QStringLiteral("/images/") + QString::number(id) +
               QStringLiteral(".png"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Forwards everything to the page and records the paint clips.
class CountingHandler : public SquViewHandler {
public:
    explicit CountingHandler(Squre* page) : page_(page) {}
    void Paint(DrawContext* dc, const DrawRect& clip) override {
        clips.push_back(clip);
        page_->Paint(dc, clip);
    }
    void OnScrollBar(int code, int* position) override { page_->OnScrollBar(code, position); }
    void LButtonDown(int k, int x, int y) override { page_->LButtonDown(k, x, y); }
    void RButtonDown(int k, int x, int y) override { page_->RButtonDown(k, x, y); }
    void MouseMove(int k, int x, int y) override { page_->MouseMove(k, x, y); }
    void LButtonUp(int k, int x, int y) override { page_->LButtonUp(k, x, y); }
    void RButtonUp(int k, int x, int y) override { page_->RButtonUp(k, x, y); }
    void DoubleClick(int k, int x, int y) override { page_->DoubleClick(k, x, y); }
    void OnTimer(int id) override { page_->OnTimer(id); }
    void OnViewResized() override { page_->OnViewResized(); }
    void Command(int id) override { page_->Command(id); }
    intptr_t OnOleNotify(int kind, intptr_t item) override { return page_->OnOleNotify(kind, item); }
    intptr_t KeyCommand(uintptr_t w, intptr_t l) override { return page_->KeyCommand(w, l); }
    intptr_t CharCommand(uintptr_t w, intptr_t l) override { return page_->CharCommand(w, l); }
    bool LinkMove(bool forward) override { return page_->LinkMove(forward); }
    void WheelUp() override { page_->WheelUp(); }
    void WheelDown() override { page_->WheelDown(); }
    void FontLarger() override { page_->FontLarger(); }
    void FontSmaller() override { page_->FontSmaller(); }
    void FontsZoomed() override { page_->FontsZoomed(); }

    std::vector<DrawRect> clips;

private:
    Squre* page_;
};

inline std::u16string Word3(int i) {
    char w[16];
    std::snprintf(w, sizeof w, "w%03d", i);
    return Utf8ToU16(w);
}

// A translation of `lines` lines.
inline std::u16string Lines(int lines) {
    std::u16string text;
    for (int i = 0; i < lines; ++i) text += (i ? u"\n" : u"") + Utf8ToU16("line " + std::to_string(i + 1));
    return text;
}

class PageTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 320;

    void SetUp() override {
        InstallRenderer();
        SetImageResourceLoader(&LoadTestImage);
        SquFonts() = SquFontTable();
        SquSwitches() = SquViewSwitches();
        engine_ = std::make_unique<RealEngine>();
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        folder_ = FreshFolder("page_" + name);
        view_ = std::make_unique<TSquareView>(nullptr);
        view_->resize(kWidth, kHeight);
        SetItemViewDefaults(items_);
        // Narrow columns, so that the translation has room in a small view.
        const int widths[] = {0, 40, 90, 80, 60};
        for (int item = 1; item <= 4; ++item) items_.SetWidth(item, widths[item]);
        page_ = std::make_unique<TSquare>(nullptr, view_.get(), &items_);
        counter_ = std::make_unique<CountingHandler>(page_.get());
        view_->SetHandler(counter_.get());
        page_->uiMain = &main_;
        page_->wordInput = &word_;
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get(), kEventWaitMs));
        page_->Setup(nullptr);
        page_->active = true;
        page_->PublishDisplayOptions();
        MakeGroup();
        page_->ResetList();
        page_->srch.kind = SrchStat::kKindList;
        Flush();
    }

    void TearDown() override {
        view_->SetHandler(nullptr);
        page_.reset();
        view_.reset();
        engine_.reset();
    }

    // The words w000..w299 over three dictionaries (even, odd, every fifth,
    // so that some words are in two), "tall" before them and "zz tall"
    // after them with translations taller than the view.
    virtual void MakeGroup() {
        for (int d = 0; d < 3; ++d) {
            const std::u16string path = Utf8ToU16(folder_ + "/d" + std::to_string(d) + ".dic");
            Qarn q;
            ASSERT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
            q.Close();
            ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
            for (int i = 0; i < 300; ++i) {
                const bool holds = d == 0 ? i % 2 == 0 : d == 1 ? i % 2 == 1 : i % 5 == 0;
                if (!holds) continue;
                Japa e;
                e.translation = (u"t" + Word3(i) + u" d" + Utf8ToU16(std::to_string(d))).c_str();
                ASSERT_EQ(q.Record(Word3(i).c_str(), &e, true), 0) << q.error();
            }
            if (d == 2) {
                for (const char16_t* tall : {u"tall", u"zz tall"}) {
                    Japa e;
                    e.translation = Lines(60).c_str();
                    ASSERT_EQ(q.Record(tall, &e, true), 0) << q.error();
                }
            }
            q.Close();
            ASSERT_EQ(page_->group->Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
        }
    }

    // n entries of the merged list from `word` on into the pool (n < 0:
    // to the end), then shown.
    void Fill(const char16_t* word, int n) {
        TMultiAllSearchParam state(page_->group.get());
        ASSERT_EQ(page_->group->InitSearch(word, 0x1000004, nullptr, &state), 0);
        ASSERT_GE(page_->group->JumpSearch(word, false, true, &state), 0);
        for (int taken = 0; n < 0 || taken < n;) {
            __tnstrW w;
            auto entry = std::make_unique<Japa>();
            const int r = page_->group->NextSearchStep(&w, entry.get(), DicSet::All(), &state);
            if (r == 0) continue;
            if (r != 1) break;
            page_->AppendEntry(new __tnstrW(w), entry.release(), state.words.chosen(), DicSet::All());
            ++taken;
        }
        Show();
    }

    void Show() {
        page_->shown = true;
        page_->InvalidateView();
        Flush();
    }

    void Flush() {
        QApplication::processEvents();
        view_->PaintBox()->repaint();
        QApplication::processEvents();
    }

    std::vector<std::u16string> PoolWords() const {
        std::vector<std::u16string> out;
        for (int i = 0; i < page_->pool.Count(); ++i) out.emplace_back(GetDisplayWord(page_->pool.Word(i)));
        return out;
    }
    std::u16string PoolWord(int i) const { return GetDisplayWord(page_->pool.Word(i)); }
    int IndexOf(const std::u16string& shown) const {
        for (int i = 0; i < page_->pool.Count(); ++i)
            if (PoolWord(i) == shown) return i;
        return -1;
    }
    QImage Picture() const { return view_->Image(); }
    // The command ids of the menu the view shows (top level, in order),
    // which is closed; empty when none shows.
    std::vector<int> ShownMenuCommands() const {
        std::vector<int> ids;
        auto* menu = view_->findChild<QMenu*>();
        if (!menu) return ids;
        for (QAction* action : menu->actions())
            if (action->data().isValid()) ids.push_back(action->data().toInt());
        menu->close();
        return ids;
    }
    QRgb Background() const { return ToQColor(ResolveBackColor(page_->bkColor)).rgb() | 0xFF000000u; }
    QRgb TextColour() const { return ToQColor(ResolveTextColor(page_->textColor)).rgb() | 0xFF000000u; }

    UseBuiltBregonig use_built_;
    std::unique_ptr<RealEngine> engine_;
    std::string folder_;
    TSquItemView items_;
    RecordingUIWord word_;
    RecordingUIMain main_{&word_};
    std::unique_ptr<TSquareView> view_;
    std::unique_ptr<TSquare> page_;
    std::unique_ptr<CountingHandler> counter_;
};
