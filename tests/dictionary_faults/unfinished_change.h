// LeaveUnfinishedChange: makes the state a writer leaves when it dies in
// the middle of a change: page 0 of the dictionary file saved in its
// journal, then overwritten. The next open that may write rolls it back.
//
// Threads: one test thread.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "dictionary/rollback_journal.h"

inline void LeaveUnfinishedChange(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    {
        RollbackJournal journal;
        journal.Attach(path);
        ASSERT_EQ(journal.BeforeWrite(fd, 0, 1024), 0);
    }  // the journal stays: the change never committed
    std::string garbage(1024, 'x');
    ASSERT_EQ(pwrite(fd, garbage.data(), garbage.size(), 0), 1024);
    close(fd);
}
