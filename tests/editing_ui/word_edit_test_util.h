// Shared pieces of the word-editing widget tests: a group of temporary
// dictionaries with a few entries (the last one read-only on request), an
// edit record over owned texts, and answering the next modal box.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dictionary/dic_header.h"
#include "editing/word_editor.h"
#include "foundation/regexp_binding.h"
#include "groups/multi_qarn.h"

struct TestEntry {
    std::u16string headword, translation;
};

using TestDic = std::vector<TestEntry>;
using TestDics = std::vector<TestDic>;

class TempGroup {
public:
    TempGroup(const TempGroup&) = delete;
    TempGroup& operator=(const TempGroup&) = delete;
    // One dictionary per list; the last is read-only with `lastReadOnly`.
    explicit TempGroup(const std::vector<std::vector<TestEntry>>& dics, bool lastReadOnly = false) {
        char pattern[] = "/tmp/qarn-edit-ui-XXXXXX";
        folder = ::mkdtemp(pattern);
        for (size_t i = 0; i < dics.size(); ++i) {
            const std::u16string path = Utf8ToU16(folder + "/d" + std::to_string(i) + ".dic");
            Qarn q;
            EXPECT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0), 0);
            q.Close();
            EXPECT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0);
            for (const TestEntry& e : dics[i]) {
                Japa j;
                j.translation = e.translation.c_str();
                EXPECT_EQ(q.Record(e.headword.c_str(), &j, true), 0);
            }
            q.Close();
            const int flags = lastReadOnly && i + 1 == dics.size() ? kQarnReadOnly : 0;
            EXPECT_EQ(group.Open(-1, path.c_str(), nullptr, nullptr, nullptr, flags, nullptr), 0);
        }
    }
    ~TempGroup() {
        group.CloseAll();
        std::filesystem::remove_all(folder);
    }
    std::u16string Stored(const char16_t* headword, int dic) {
        Japa e;
        if (group.ReadWordAt(headword, &e, dic) != 1) return u"-";
        return e.translation.ToWideString();
    }
    std::string folder;
    MultiQarn group;
};

// A record over texts of its own.
struct OwnRecord {
    __tnstrW word, keyword;
    Japa entry;
    JEditRecord record;
    explicit OwnRecord(const char16_t* w = u"apple", const char16_t* translation = u"fruit") {
        word = w;
        entry.translation = translation;
        record.word = &word;
        record.keyword = &keyword;
        record.pronunciation = &entry.pronunciation;
        record.translation = &entry.translation;
        record.example = &entry.example;
        record.objects = &entry.objects;
    }
};

// The modal window on top (a message box or a small dialog) unless it is
// `except`, or null.
inline QWidget* VisibleModal(QWidget* except = nullptr) {
    QWidget* w = QApplication::activeModalWidget();
    return w && w != except && w->isVisible() ? w : nullptr;
}

// Answers every modal box that opens above `base` while `run` goes on:
// `answer` gets the box and closes it. Each answer runs from the event loop
// (not inside the poll), so that a box it opens in turn is answered too.
// Answers the number of boxes seen.
inline int AnswerBoxes(QWidget* base, const std::function<void(QWidget*)>& answer, const std::function<void()>& run) {
    int seen = 0;
    std::vector<QPointer<QWidget>> answered;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = VisibleModal(base);
        if (!box) return;
        for (const QPointer<QWidget>& done : answered)
            if (done == box) return;
        answered.emplace_back(box);
        ++seen;
        QPointer<QWidget> guard(box);
        QMetaObject::invokeMethod(
            qApp, [&answer, guard] { if (guard && guard->isVisible()) answer(guard); }, Qt::QueuedConnection);
    });
    poll.start();
    run();
    poll.stop();
    QCoreApplication::processEvents();
    return seen;
}

// Clicks the box's button with that text (a message box's Yes/No, or a
// choice dialog's object name "161"/"162").
inline void ClickButton(QWidget* box, QMessageBox::StandardButton standard, const char* name = nullptr) {
    if (auto* m = qobject_cast<QMessageBox*>(box)) {
        if (QAbstractButton* b = m->button(standard)) {
            b->click();
            return;
        }
    }
    if (name)
        if (auto* b = box->findChild<QAbstractButton*>(name)) {
            b->click();
            return;
        }
    static_cast<QDialog*>(box)->reject();
}

struct UseBuiltRegex {
    UseBuiltRegex() { TBregonig::SetLibraryName(__tnstrW(QARN_BIN_DIR "/bregonig.dll", true).c_str()); }
};
