// New objects in the entries of two real dictionaries through the program's
// own makers and dialogs: a clipboard file pasted (254) into the search
// word's entry, file links and embedded files (122, 521), the dictionary
// choice for a word held by two dictionaries or by none, the registration
// dialog for an empty search word, the objects dialog (160), a new title
// (249) and the object menu of a right press.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "dictionary/jlink_file.h"
#include "editing/edit_objects.h"
#include "editing/ui/edit_object_dialog.h"
#include "editing/ui/object_insert.h"
#include "foundation/ui/dialog_exec.h"
#include "langproc/langproc.h"
#include "wordlist/mouse_capture.h"
#include "wordlist/ui/entry_services_ui.h"
#include "wordlist_ui/page_fixture.h"

namespace {

// An object of kind 2 with one verb of its own, recording the verbs run.
class VerbLink : public JLink {
public:
    // Clones share the same vector, so it must stay alive for as long as a verb can be run on the
    // object or a copy of it.
    explicit VerbLink(std::vector<int>* run) : JLink(2, nullptr, 99), run_(run) {}
    uint32_t GetStoredSize() override { return 0; }
    uint8_t* WriteStored(uint8_t* place, uint32_t) override { return place; }
    bool ReadStored(const uint8_t*, uint32_t) override { return true; }
    JLink* CloneFor(DicOwner*) override { return new VerbLink(run_); }
    const char16_t* GetDisplayName(__tnstrW& out) override { return (out = u"verbs").c_str(); }
    int CanOpen() override { return 1; }
    // Menu commands are offset by the base passed as first, while DoCommand gets the bare verb
    // number. With a base of 200 the item is command 203 and the verb is 3.
    int AddToMenu(LinkMenu* menu, int position, int first) override {
        menu->InsertItem(position, u"Play", first + 3, true);
        return 1;
    }
    int DoCommand(void*, int command) override {
        run_->push_back(command);
        return 1;
    }

private:
    std::vector<int>* run_;
};

// Works on two small dictionaries with known contents and on the real entry services, so a command
// can be checked both in the stored records and on the lines shown.
class ObjectInsertTest : public PageTest {
protected:
    // Builds one word for each case of the dictionary choice: "alpha" only in dictionary 0, "beta"
    // only in 1 and "both" in each. A word in neither is simply one that is not listed here.
    void MakeGroup() override {
        struct Word {
            const char16_t* head;
            int dic;  // 2: both
        };
        const Word words[] = {{u"alpha", 0}, {u"beta", 1}, {u"both", 2}};
        for (int d = 0; d < 2; ++d) {
            const std::u16string path = Utf8ToU16(folder_ + "/o" + std::to_string(d) + ".dic");
            Qarn q;
            ASSERT_EQ(q.Create(path.c_str(), u"O", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
            q.Close();
            ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
            for (const Word& w : words) {
                if (w.dic != d && w.dic != 2) continue;
                Japa e;
                e.translation = u"t";
                // Only "alpha" starts with objects, two of them, so that the tests have an order
                // to change and a title to set; the other words start empty.
                if (d == 0 && w.head == std::u16string(u"alpha")) {
                    e.objects.Add(new JLFile(&q, u"first.txt", 1));
                    e.objects.Add(new JLFile(&q, u"second.txt", 2));
                }
                ASSERT_EQ(q.Record(w.head, &e, true), 0) << q.error();
            }
            // Each file is closed before the group opens it, and the order of opening makes d the
            // index used later with Dic(d).
            q.Close();
            ASSERT_EQ(page_->group->Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
        }
    }

    void SetUp() override {
        PageTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the code below would go on with a half-built page.
        if (HasFatalFailure()) return;
        page_->closed = false;
        // Keeps the services that were installed before, so TearDown can put them back for later
        // tests.
        previous_ = SetEntryServices(&EntryServicesUi());
        Fill(u"alpha", -1);
        ASSERT_EQ(PoolWords(), (std::vector<std::u16string>{u"alpha", u"beta", u"both"}));
        // A real file is written because the clipboard and the file prompt both hand over its
        // path.
        file_ = Utf8ToU16(folder_ + "/note.txt");
        QFile note(QString::fromStdU16String(file_));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("note");
    }

    // Undoes what is global to the process: the entry services, the file prompt, whose lambda
    // captures locals of a test, and the clipboard, whose contents would otherwise reach the next
    // test.
    void TearDown() override {
        SetEntryServices(previous_);
        SetObjectFilePrompt({});
        QApplication::clipboard()->clear();
        PageTest::TearDown();
    }

    // The objects' file names of a word's own record in dictionary d.
    std::vector<std::u16string> Stored(int d, const char16_t* head) {
        Japa stored;
        std::vector<std::u16string> out;
        // A word that is not found gives the same empty list as a record without objects, so an
        // empty result alone does not prove that the word exists.
        if (page_->group->Dic(d)->FindWord(head, &stored) != 1) return out;
        for (int i = 0; i < stored.objects.Count(); ++i) {
            // An object that is not a file is listed as "?", which keeps the length and the
            // positions of the list right.
            auto* file = dynamic_cast<JLFileCommon*>(stored.objects.Get(i));
            out.push_back(file ? file->file_name().ToWideString() : u"?");
        }
        return out;
    }
    void PutFileOnClipboard() {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(QString::fromStdU16String(file_))});
        // The clipboard takes ownership of the data object, so it is not deleted here.
        QApplication::clipboard()->setMimeData(data);
    }
    // Puts the cursor on the word's line and marks its object n as selected. Both the cursor and
    // the capture count lines from the top of the view, hence the subtraction; the objects are
    // parts from 16 on.
    void Select(const char16_t* head, int n) {
        page_->SetCursor(IndexOf(head) - page_->top, false);
        TMouseCapture* capture = page_->Capture();
        capture->item = IndexOf(head) - page_->top;
        capture->part = 16 + n;
    }

    SquEntryServices* previous_ = nullptr;
    std::u16string file_;
};

TEST_F(ObjectInsertTest, PasteAddsTheClipboardFileToTheSearchWordsEntry) {
    // Checked before anything is put on the clipboard, to show that the later true comes from the
    // file.
    EXPECT_FALSE(EntryServices().CanPaste(false));
    word_.SetText(u"beta");
    page_->Command(254);  // nothing on the clipboard: nothing added
    EXPECT_TRUE(Stored(1, u"beta").empty());

    PutFileOnClipboard();
    EXPECT_TRUE(EntryServices().CanPaste(false));
    EXPECT_FALSE(EntryServices().CanPaste(true)) << "no OLE links here";
    page_->Command(256);  // the format dialog cancelled
    EXPECT_EQ(main_.Calls("SelectPasteFormat").size(), 1u);
    EXPECT_TRUE(Stored(1, u"beta").empty());
    page_->Command(254);
    // "beta" is held by dictionary 1 alone, so the paste goes there without a question.
    EXPECT_EQ(Stored(1, u"beta"), std::vector<std::u16string>{file_});
    EXPECT_EQ(page_->pool.Item(IndexOf(u"beta"))->Entry()->objects.Count(), 1) << "the line is read again";

    // A file link and an embedded file through the file dialog; a
    // cancelled dialog adds nothing.
    bool answer = false;
    // The path is filled in even when the answer is false, so the cancelled case shows that the
    // return value decides, not an empty path.
    SetObjectFilePrompt([&](QWidget*, __tnstrW& path) {
        path = file_.c_str();
        return answer;
    });
    page_->Command(122);
    EXPECT_EQ(Stored(1, u"beta").size(), 1u);
    answer = true;
    page_->Command(122);
    page_->Command(521);
    Japa stored;
    ASSERT_EQ(page_->group->Dic(1)->FindWord(u"beta", &stored), 1);
    // One object comes from the paste and one from each accepted prompt, in that order. Command
    // 122 makes kind 2, the file link, and 521 makes kind 5, the embedded file.
    ASSERT_EQ(stored.objects.Count(), 3);
    EXPECT_EQ(stored.objects.Get(1)->kind(), 2);
    EXPECT_EQ(stored.objects.Get(2)->kind(), 5);
    EXPECT_EQ(Stored(0, u"beta"), std::vector<std::u16string>{}) << "the other dictionary is untouched";
}

TEST_F(ObjectInsertTest, TheDictionaryIsAskedForWhenTwoOrNoneHoldTheWord) {
    PutFileOnClipboard();
    int asked = 0;
    QString choice;
    // Answers each dialog opened while the runner is in scope. An empty choice rejects it, so one
    // lambda serves both the cancelled and the accepted case.
    ScopedDialogRunner runner([&](QDialog* dialog) {
        ++asked;
        EXPECT_EQ(dialog->objectName(), "MultiJpDialog");
        auto* list = dialog->findChild<QListWidget*>("lbDicList");
        EXPECT_NE(list, nullptr);
        if (!list || choice.isEmpty()) return int(QDialog::Rejected);
        EXPECT_EQ(list->count(), 2);
        // Visibility is asked relative to the dialog because the dialog itself is not on the
        // screen, where isVisible() would be false for every child.
        EXPECT_FALSE(dialog->findChild<QPushButton*>("btnDelete")->isVisibleTo(dialog));
        list->setCurrentRow(choice == "first" ? 0 : 1);
        // Goes through the real OK button, so the returned result is the one set by the dialog's
        // own handling.
        dialog->findChild<QPushButton*>("btnOk")->click();
        return dialog->result();
    });

    // With the choice still empty the dialog is rejected, and neither dictionary may change.
    word_.SetText(u"both");
    page_->Command(254);  // cancelled
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Stored(0, u"both").empty());
    EXPECT_TRUE(Stored(1, u"both").empty());

    choice = "second";
    page_->Command(254);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(Stored(0, u"both").empty());
    EXPECT_EQ(Stored(1, u"both").size(), 1u);

    // A word no dictionary holds becomes a new entry of the chosen one.
    choice = "first";
    word_.SetText(u"gamma");
    page_->Command(254);
    // The new entry is looked up under the key that the group's language processing makes from the
    // word, not under the typed text.
    const __tnstrW gamma = page_->group->GetLangProc()->MakeKey(u"gamma");
    EXPECT_EQ(Stored(0, gamma.c_str()), std::vector<std::u16string>{file_});
    EXPECT_EQ(page_->group->Dic(1)->ExistWord(u"gamma"), 0);

    // Without a search word the registration dialog adds the object.
    word_.SetText(u"");
    // Cleared first so that the value taken at the end can only come from this paste. Command 254
    // leaves 5 pending, and taking it here also keeps it from later tests.
    SetPendingObjectCommand(0);
    page_->Command(254);
    ASSERT_EQ(main_.Calls("EditWord").size(), 1u);
    EXPECT_EQ(main_.Calls("EditWord")[0].value, 0);
    EXPECT_EQ(TakePendingObjectCommand(), 5);
}

TEST_F(ObjectInsertTest, ObjectsDialogAndTitleWriteTheDictionarysOwnRecord) {
    // The objects dialog opens on the selected object; a move is written.
    int shown = 0;
    {
        // The runner lives only inside this block, so the title dialog further down gets its own
        // handler.
        ScopedDialogRunner runner([&](QDialog* dialog) {
            ++shown;
            auto* objects = qobject_cast<TEditObjectDialog*>(dialog);
            EXPECT_NE(objects, nullptr);
            if (!objects) return int(QDialog::Rejected);
            objects->show();  // the selection is made as it shows
            objects->MoveUp();
            objects->hide();
            return int(QDialog::Accepted);
        });
        // Object 1 is "second.txt"; moving it up one place puts it before "first.txt", the order
        // expected from the stored record.
        Select(u"alpha", 1);
        page_->Command(160);
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Stored(0, u"alpha"), (std::vector<std::u16string>{u"second.txt", u"first.txt"}));

    // A new title for object 0 (now "second.txt").
    {
        ScopedDialogRunner runner([&](QDialog* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("edText"));
            EXPECT_NE(edit, nullptr);
            if (edit) edit->setText(QStringLiteral("Renamed"));
            return int(QDialog::Accepted);
        });
        // The title goes to the object by its position after the move. It is checked in the
        // dictionary and on the shown line, since the two are separate copies.
        Select(u"alpha", 0);
        page_->Command(249);
    }
    Japa stored;
    ASSERT_EQ(page_->group->Dic(0)->FindWord(u"alpha", &stored), 1);
    EXPECT_EQ(stored.objects.Get(0)->title().ToWideString(), u"Renamed");
    EXPECT_EQ(page_->pool.Item(IndexOf(u"alpha"))->Entry()->objects.Get(0)->title().ToWideString(), u"Renamed");
}

TEST_F(ObjectInsertTest, ARightPressOnAnObjectShowsItsMenuAndSelectsIt) {
    const int line = IndexOf(u"alpha") - page_->top;
    // The object's place on the screen, from a hit test of the line.
    int x = -1, y = -1;
    // Scans the line in steps of 2 pixels, at most 200 down, and both loops stop at the first hit
    // because x is then no longer negative. This avoids fixed coordinates that would depend on the
    // fonts.
    for (int py = page_->LineTop(line); py < page_->LineTop(line) + 200 && x < 0; py += 2) {
        for (int px = 0; px < kWidth && x < 0; px += 2) {
            Draw4PosInfo hit;
            InitHitInfo(&hit, -1, px, py);
            page_->HitTestItem(line, &hit, Squre::kLineExactHit);
            // Part 16 is object 0, by the same numbering that Select uses.
            if (hit.hitItem == 16) x = px, y = py;
        }
    }
    ASSERT_GE(x, 0) << "no object drawn";
    // The press and the release land on the same point. The menu is then found as a child of the
    // view, and the test goes on while it is open.
    page_->RButtonDown(2, x, y);
    page_->RButtonUp(2, x, y);
    auto* menu = view_->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) captions << action->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("コピー(&C)"))) << captions.join('|').toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("削除(&D)...")));
    // The right press also selected the object, so a command chosen from the menu knows which one
    // to act on.
    EXPECT_EQ(page_->CaptureSelectedObject(), 16);
    menu->close();
}

TEST_F(ObjectInsertTest, VerbsComeFromTheObjectAndRunOnIt) {
    std::vector<int> run;
    Japa* entry = page_->pool.Item(IndexOf(u"beta"))->Entry();
    // Added only to the entry in memory, not to the dictionary. "beta" has no objects of its own,
    // so this one is at position 0.
    entry->objects.Add(new VerbLink(&run));
    page_->ShowObjectMenu(entry->objects.Get(0), 10, 10);
    // 203 is the verb's 3 on a base of 200, ahead of the general object commands.
    EXPECT_EQ(ShownMenuCommands(), (std::vector<int>{203, 160, 251, 252})) << "the object's own item first";
    Select(u"beta", 0);
    page_->Command(203);
    // The base has been taken off again: the object is handed 3, not 203.
    EXPECT_EQ(run, std::vector<int>{3});
    page_->CancelCapture();
    // Verbs are run on the selected object, so after CancelCapture command 204 reaches none and
    // the list keeps its single entry.
    page_->Command(204);  // no selected object: no verb
    EXPECT_EQ(run.size(), 1u);
}

}  // namespace
