// The texts of the main window's status row that follow fixed rules: the
// right-hand counters of lbMessageR and the caption of a warning.
//
// Threads: any.
#pragma once

#include <QString>

// The right-hand counters: `head` (the text of the stored message id, may
// be empty); with count != -1, "[total-count/total] " (or "[count] " with
// a total of 0); with number != -1, "[number]" (negative: "[>magnitude]");
// with more than 299 ms, "[s.hh]". Numbers other than the time carry ","
// between groups of three digits.
QString FormatRightStatus(const QString& head, int count, int total, int number, int elapsedMs);

// A warning's caption: its text up to the first TAB.
QString WarningCaption(const QString& text);
