// The conversion settings dialog as a user runs it (UtyConvertDictionary
// with no fixed source, the real driver, offscreen): a book chosen as the
// source becomes a dictionary of its headings and texts, read back by the
// tests' own reader of the file format, with the progress dialog of the
// program; Cancel in the middle keeps the entries written so far; and a
// source cut in the middle - a cut book text, an older dictionary that
// breaks off, a text dictionary whose medium fails half way - leaves no
// scratch file, no new dictionary, and an existing one byte for byte as it
// was.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>

#include "bridge_fixture.h"
#include "conversion/dll_dictionary.h"
#include "conversion/engine_install.h"
#include "conversion/ep_convert.h"
#include "conversion/scratch_files.h"
#include "conversion/ui/conversion_commands.h"
#include "conversion/ui/convert_config_dialog.h"
#include "dictionary/kstr.h"
#include "dictionary/qarn.h"
#include "dictionary_faults/dictionary_walk.h"
#include "foundation/file_io.h"
#include "qnapiw/legacy_image.h"
#include "settings/qn_profile.h"
#include "wordlist/ui/ep_convert_ui.h"
#include "yovu/book_writer.h"
#include "yovu/yovu_test_util.h"

using namespace yovu_test;

namespace {

constexpr int kEntries = 40;

// Starting at 1000 keeps the numbers at four digits, so key order is number order: w1009 sorts
// before w1010, where w9 would sort after w10. This holds for the 2000 words of the text
// dictionary too, which end at w2999.
std::string Word(int i) { return "w" + std::to_string(1000 + i); }
std::string TextOf(int i) { return "text of " + Word(i); }

// A latin book (its headings and texts 8-bit text) of kEntries entries.
WBook LatinBook() {
    WBook b;
    b.title = "Latin Test Book";
    for (int i = 0; i < kEntries; ++i) b.entries.push_back({{Word(i)}, Word(i), TextOf(i)});
    return b;
}

// Reads of one file fail (EIO) once `limit` bytes of it were read through
// one descriptor: a medium that gives out in the middle of the file.
class FailingMedium : public FileIo {
public:
    // The path is compared as an exact string in Open, so it must be spelled as the program will
    // open it.
    FailingMedium(std::string path, int64_t limit) : path_(std::move(path)), limit_(limit) {}
    int Open(const std::string& path, unsigned flags, unsigned mode) override {
        int fd = inner_.Open(path, flags, mode);
        std::lock_guard<std::mutex> hold(lock_);
        // Other files are entered as -1 and so are never limited. Writing the entry at each
        // successful Open also resets the count when the system hands out a descriptor number
        // again.
        if (fd >= 0) read_[fd] = path == path_ ? 0 : -1;
        return fd;
    }
    int Close(int fd) override {
        {
            // The entry goes before the descriptor is closed. Afterwards another thread's Open
            // could get the same number, and the erase would then remove that file's entry.
            std::lock_guard<std::mutex> hold(lock_);
            read_.erase(fd);
        }
        return inner_.Close(fd);
    }
    // With a limit of 100, a first read of 80 passes, a second request for 80 is cut to 20, and
    // the third fails with EIO. The count is of bytes delivered, not of the file position, so Seek
    // does not lower it.
    ssize_t Read(int fd, void* buf, size_t n) override {
        {
            std::lock_guard<std::mutex> hold(lock_);
            auto it = read_.find(fd);
            if (it != read_.end() && it->second >= 0) {
                if (it->second >= limit_) {
                    errno = EIO;
                    return -1;
                }
                n = std::min<size_t>(n, static_cast<size_t>(limit_ - it->second));
            }
        }
        ssize_t got = inner_.Read(fd, buf, n);
        // The lock was released during the read itself, so the entry is looked up again: it may
        // have been erased meanwhile. Errors and end of file add nothing.
        std::lock_guard<std::mutex> hold(lock_);
        auto it = read_.find(fd);
        if (got > 0 && it != read_.end() && it->second >= 0) it->second += got;
        return got;
    }
    ssize_t Write(int fd, const void* buf, size_t n) override { return inner_.Write(fd, buf, n); }
    // Positioned reads go straight through and are not counted; the limit applies to Read alone.
    ssize_t PRead(int fd, void* buf, size_t n, int64_t offset) override { return inner_.PRead(fd, buf, n, offset); }
    ssize_t PWrite(int fd, const void* buf, size_t n, int64_t offset) override {
        return inner_.PWrite(fd, buf, n, offset);
    }
    int64_t Seek(int fd, int64_t offset, FileSeekOrigin origin) override { return inner_.Seek(fd, offset, origin); }
    int Flush(int fd) override { return inner_.Flush(fd); }
    int Truncate(int fd, int64_t length) override { return inner_.Truncate(fd, length); }
    int Lock(int fd, bool exclusive, bool wait) override { return inner_.Lock(fd, exclusive, wait); }
    int Unlock(int fd) override { return inner_.Unlock(fd); }
    int Stat(int fd, FileStatInfo* info) override { return inner_.Stat(fd, info); }
    int StatPath(const std::string& path, FileStatInfo* info) override { return inner_.StatPath(path, info); }
    int Rename(const std::string& from, const std::string& to) override { return inner_.Rename(from, to); }
    int Remove(const std::string& path) override { return inner_.Remove(path); }
    int FlushFolderOf(const std::string& path) override { return inner_.FlushFolderOf(path); }
    int Map(int fd, int64_t offset, size_t length, const void** out) override {
        return inner_.Map(fd, offset, length, out);
    }
    int Unmap(const void* addr, size_t length) override { return inner_.Unmap(addr, length); }
    int LinkStatPath(const std::string& path, FileStatInfo* info) override { return inner_.LinkStatPath(path, info); }
    int ReadLink(const std::string& path, std::string* target) override { return inner_.ReadLink(path, target); }
    int SetMode(int fd, unsigned mode) override { return inner_.SetMode(fd, mode); }
    int SetOwner(int fd, uint32_t uid, uint32_t gid) override { return inner_.SetOwner(fd, uid, gid); }

private:
    FileIo& inner_ = PosixFileIo();
    std::string path_;
    int64_t limit_;
    // Guards read_ only, and is not held across a call to inner_, so a slow read does not block
    // the other descriptors.
    std::mutex lock_;
    std::map<int, int64_t> read_;  // bytes read per descriptor of the file, -1 for other files
};

// A key of the file as its text.
std::string Heading(const WalkedRecord& r) {
    __tnstrW word;
    EXPECT_TRUE(DecodeKeyTo(reinterpret_cast<const uint8_t*>(r.key.c_str()), DefaultCodeContext(), &word));
    return word.ToUtf8();
}

// A file that cannot be opened gives an empty vector, so a target that has vanished compares
// unequal to its earlier bytes.
std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ConverterDialog : public BridgeTest {
protected:
    // The base comes first, since it points the bridge at the driver and installs the hook that
    // records message boxes instead of showing them.
    void SetUp() override {
        BridgeTest::SetUp();
        InstallQarnEngine();
        EnableAccessLibraries(true, QARN_BIN_DIR);
        TUtyConvertBase::ResetSettings();
        InstallEPWingBridge(&owner_);
        EPWingBridge().ResetDocumentSelection();
        folder_ = dir_.Path();
        // As the driver's dialogs store them: text mode with the default
        // cleaning, no gaiji table.
        AppProfile().WriteInteger(u"EPWING", u"Option", kEPOptionDefault | kEPOptionTextMode);
        AppProfile().WriteString(u"EPWING", u"Table", u"");
    }
    // The main window is cleared while owner_ still exists, and the base runs last because it
    // unloads the driver.
    void TearDown() override {
        YOVWIF::SetMainWindow(nullptr);
        EnableAccessLibraries(false);
        TUtyConvertBase::ResetSettings();
        BridgeTest::TearDown();
    }

    // Runs the dialog: the user types the source and the destination and
    // presses OK; `progress` (when given) acts on the progress dialog each
    // time it waits. The command's answer (nonzero: a dictionary written).
    int Convert(const std::string& source, const std::string& target,
                const std::function<void(QDialog&)>& progress = nullptr) {
        bool shown = false;
        // UtyConvertDictionary does not return until the dialogs are done, so the user is a timer
        // whose ticks run inside their event loops. The lambda holds locals by reference, which is
        // sound because the timer ends with this call.
        QTimer user;
        user.setInterval(5);
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TConvertConfigDialog*>(QApplication::activeModalWidget());
            if (dialog != nullptr && dialog->isVisible() && !shown) {
                // Set before the click, so that a tick arriving while the click is handled does
                // not fill in the dialog a second time.
                shown = true;
                dialog->cbFile1->setEditText(QString::fromStdString(source));
                dialog->cbFile2->setEditText(QString::fromStdString(target));
                QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
                // A dialog still visible after OK has refused the input. As `shown` prevents
                // another try, it must be closed here or the test would wait forever.
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "the dialog refused OK";
                    dialog->reject();
                }
                return;
            }
            auto* steps = owner_.findChild<QDialog*>("TEPConvertDialog");
            // Without a callback the progress dialog is left alone, and the conversion runs
            // through without stepping.
            if (progress == nullptr || steps == nullptr || !steps->isVisible()) return;
            // The first tick that finds the dialog switches on step mode. After that the callback
            // runs only while btnNext is enabled, which is when a part waits for the user.
            auto* step = steps->findChild<QCheckBox*>("cbStep");
            if (!step->isChecked())
                step->setChecked(true);
            else if (steps->findChild<QPushButton*>("btnNext")->isEnabled())
                progress(*steps);
        });
        user.start();
        const int answer = UtyConvertDictionary(&owner_, nullptr);
        // Without this check, a command that returned 0 before opening its dialog would look like
        // a conversion that failed as expected.
        EXPECT_TRUE(shown);
        return answer;
    }
    // A native dictionary with the one entry "kept".
    std::string ExistingDictionary(const std::string& name) {
        // The dictionary is closed before its path is returned, so callers can read its bytes or
        // convert into it. The key "kept" sorts before all the w words and therefore comes first
        // in a walk.
        const std::string path = folder_ + name;
        auto_Qarn q(new Qarn);
        EXPECT_EQ(q->Create(U16(path).c_str(), u"", 0, 9, -1), 0);
        Japa entry;
        entry.translation = u"kept";
        Japa stored;
        EXPECT_EQ(q->RecordNew(u"kept", &entry, &stored), 0);
        q->Close();
        return path;
    }

    TempDir dir_;
    std::string folder_;
    QWidget owner_;
};

TEST_F(ConverterDialog, ABookBecomesADictionaryOfItsHeadingsAndTexts) {
    const WrittenBook book = WriteBook(LatinBook(), folder_ + "book");
    const std::string target = folder_ + "book.dic";
    // Convert is called without a callback here and does not look at the progress dialog, so a
    // second timer notes whether it appeared. It has to start first, because Convert blocks.
    bool progressShown = false;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = owner_.findChild<QDialog*>("TEPConvertDialog"); d && d->isVisible()) progressShown = true;
    });
    watch.start();
    EXPECT_NE(Convert(book.catalog, target), 0);
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(boxes.empty());
    const WalkOutcome walked = WalkDictionary(U16(target).c_str());
    ASSERT_EQ(walked.error, 0);
    // An assertion rather than an expectation: the loop below indexes the records up to kEntries.
    ASSERT_EQ(walked.records.size(), size_t(kEntries));
    for (int i = 0; i < kEntries; ++i) {
        EXPECT_EQ(Heading(walked.records[size_t(i)]), Word(i));
        EXPECT_EQ(U16ToUtf8(walked.records[size_t(i)].translation), TextOf(i));
        EXPECT_EQ(walked.records[size_t(i)].objects, 1) << "its reference into the book";
    }
    EXPECT_EQ(ScratchFilesIn(folder_), std::vector<std::string>{});
}

TEST_F(ConverterDialog, CancelInTheMiddleKeepsTheEntriesWrittenSoFar) {
    const WrittenBook book = WriteBook(LatinBook(), folder_ + "book");
    const std::string target = ExistingDictionary("kept.dic");
    int waits = 0;
    const int answer = Convert(book.catalog, target, [&](QDialog& steps) {
        // The counter rises with each wait: waits 1 to 3 press Next and let entries 0, 1 and 2 be
        // written. The fourth wait shows entry 3 and presses Cancel, so that entry is never
        // written.
        QTest::mouseClick(steps.findChild<QPushButton*>(++waits <= 3 ? "btnNext" : "btnCancel"), Qt::LeftButton);
    });
    EXPECT_NE(answer, 0) << "what was converted is in place";
    const WalkOutcome walked = WalkDictionary(U16(target).c_str());
    ASSERT_EQ(walked.error, 0);
    std::vector<std::string> keys;
    for (const WalkedRecord& r : walked.records) keys.push_back(Heading(r));
    // The old entry survives beside the three new ones, so the conversion added to the existing
    // dictionary and did not replace it.
    EXPECT_EQ(keys, (std::vector<std::string>{"kept", Word(0), Word(1), Word(2)}));
    EXPECT_EQ(ScratchFilesIn(folder_), std::vector<std::string>{});
}

// Each source is tried against a new and an existing target, six conversions in all. Each must
// answer 0, show one box and leave the folder as it was.
TEST_F(ConverterDialog, ASourceCutInTheMiddleLeavesNothingBehind) {
    struct Source {
        const char* name;
        std::function<std::string()> make;  // the source's path
        // Null where the damage is in the file itself; otherwise it wraps the path in a FileIo
        // that fails while being read.
        std::function<std::unique_ptr<FileIo>(const std::string&)> medium;
    };
    const Source sources[] = {
        {"a cut book text",
         [&] {
             const WrittenBook book = WriteBook(LatinBook(), folder_ + "cut-book");
             const std::string text = folder_ + "cut-book/SUB1/DATA/HONMON";
             // Only the text file is halved. The catalog, whose path is returned as the source,
             // stays whole.
             std::filesystem::resize_file(text, std::filesystem::file_size(text) / 2);
             return book.catalog;
         },
         nullptr},
        {"an older dictionary that breaks off",
         [&] {
             const std::vector<uint8_t> image = legacy_image::BrokenOff();
             const std::string path = folder_ + "older.dic";
             std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
             return path;
         },
         nullptr},
        {"a text dictionary whose medium fails half way",
         [&] {
             const std::string path = folder_ + "words.tsv";
             // The stream closes when the lambda returns, so the size that `medium` halves
             // afterwards is that of the complete file.
             std::ofstream out(path, std::ios::binary);
             for (int i = 0; i < 2000; ++i) out << Word(i) << "\t" << TextOf(i) << "\n";
             return path;
         },
         [](const std::string& path) -> std::unique_ptr<FileIo> {
             return std::make_unique<FailingMedium>(path, int64_t(std::filesystem::file_size(path) / 2));
         }},
    };
    for (const Source& s : sources) {
        const std::string source = s.make();
        for (bool existing : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (existing ? ", into an existing dictionary" : ", into a new one"));
            // The boxes of the round before would otherwise be counted in the check for exactly
            // one.
            boxes.clear();
            const std::string target = existing ? ExistingDictionary("there.dic") : folder_ + "new.dic";
            const std::vector<uint8_t> before = existing ? Bytes(target) : std::vector<uint8_t>{};
            // A new medium for each round, made after the target and its bytes are ready, so its
            // counts start empty and it affects the conversion alone.
            std::unique_ptr<FileIo> medium = s.medium ? s.medium(source) : nullptr;
            std::unique_ptr<ScopedFileIo> use = medium ? std::make_unique<ScopedFileIo>(medium.get()) : nullptr;
            EXPECT_EQ(Convert(source, target), 0);
            // The normal file access returns before the results are examined. `use` refers to
            // `medium`, so it has to end first; its later declaration ensures that order on an
            // early exit too.
            use.reset();
            EXPECT_EQ(boxes.size(), 1u) << "the failure is shown, once";
            EXPECT_EQ(ScratchFilesIn(folder_), std::vector<std::string>{});
            if (existing) {
                EXPECT_EQ(Bytes(target), before);
                // Removed so that the next source creates its "there.dic" afresh.
                std::filesystem::remove(target);
            } else {
                EXPECT_FALSE(std::filesystem::exists(target));
            }
        }
    }
}

}  // namespace
