// The label menu of the search patterns: word editing offers its list of
// labels to the pattern boxes of the full-text dialogs while they are shown
// (a label chosen there reaches the extended dialog as message
// kMsgLabelMenuItem with the item's number counted from 0, which it
// answers 1 when it put the label in). The default source offers
// nothing; word editing installs its own at start-up.
//
// Ownership: an installed source stays the installer's. Threads: GUI thread.
#pragma once

#include <cstdint>

#include "foundation/strings.h"

class QWidget;

inline constexpr uint32_t kMsgLabelMenuItem = 0x8222;

class TLabelMenuSource {
public:
    virtual ~TLabelMenuSource() = default;
    // The dialog's pattern boxes take the menu until Release.
    virtual void Acquire(QWidget* const* edits, int count) {}
    virtual void Release() {}
    // The text of item `number`; empty when there is none.
    virtual __tnstrW FindLabelMenuItem(int number) { return __tnstrW(); }
};

TLabelMenuSource& LabelMenuSource();
// Installs `source` (null: the default) and answers the previous one.
TLabelMenuSource* SetLabelMenuSource(TLabelMenuSource* source);
