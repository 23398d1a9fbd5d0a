// RollbackJournal: keeps a dictionary file whole across a crash. Before the
// first byte of a page (1024 bytes) that the file held at the start of a
// change is overwritten or cut off, the page's old bytes are appended to a
// journal file beside the dictionary ("<file>-journal"); Commit, run once
// the change and its header have been written, removes the journal. A
// journal found at the next open is rolled back: the saved pages are put
// back and the file is cut to its old length, which returns the file to
// the state of its last commit. docs/dictionary-format.md gives the layout.
//
// Guarantee: after the death of the writing process at any moment, the
// file holds exactly the changes committed before it (the one in flight is
// whole or absent). Page writes are ordered after their journal record by
// the kernel. Only when `durable` is set does the guarantee also hold
// across a loss of power: the journal is flushed before the first page it
// protects is changed, and the file is flushed before a commit removes the
// journal (a failed flush fails the commit and keeps the journal).
//
// Ownership: the dictionary object owns its journal and hands it to its
// FileBuf. Threads: used under the dictionary's writer lock (writes of
// several threads never meet in one journal).
// Invariants: a page is saved at most once per change; a record is complete
// (length and check word match) before the page it saves is touched.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "dictionary/file_buf.h"

class RollbackJournal : public FileBufJournal {
public:
    static constexpr uint32_t kPage = 1024;

    explicit RollbackJournal(bool durable = false) : durable_(durable) {}
    ~RollbackJournal() override;

    // The dictionary file the journal protects (its path as FileBuf keeps it).
    void Attach(const std::string& path);
    void Detach();
    // Ends the change: the file is whole, the journal goes. 0 or -1 (the
    // change is not committed then and rolls back at the next open).
    int Commit();
    bool active() const { return journal_fd_ >= 0; }
    void set_durable(bool on) { durable_ = on; }
    bool durable() const { return durable_; }

    int BeforeWrite(int fd, int64_t offset, uint32_t count) override;
    int BeforeTruncate(int fd, int64_t length) override;

    static std::string JournalPath(const std::string& path) { return path + "-journal"; }
    // Rolls a journal left by a crashed writer back into the file (the file
    // is opened read-write and locked exclusively for it). 0 when there was
    // nothing to do or the file is restored; 1 when another opener holds the
    // file (the journal is left alone); -1 when the file cannot be restored
    // (a read or write failed); -2 when this process may not write the file
    // or remove the journal (permissions, a read-only file system): only a
    // writer can finish the roll-back, and the file is left as it is.
    // A journal beside a file with a valid distribution header is never
    // rolled into it (nothing writes a distribution): it is left alone with
    // a line in the log, and the answer is 0.
    static int Recover(const std::string& path);
    // Whether a journal with a complete head lies beside the file: a change
    // that a writer left unfinished and the next writer rolls back (never
    // one beside a distribution).
    static bool Pending(const std::string& path);

private:
    int Begin(int fd);
    int SavePages(int fd, int64_t from, int64_t to);

    bool durable_;
    std::string path_;
    int journal_fd_ = -1;
    int file_fd_ = -1;  // the dictionary file's descriptor of the change
    int64_t original_size_ = 0;
    std::unordered_set<int64_t> saved_;
};
