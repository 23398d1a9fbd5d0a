// TW32WzdModel: the page graph and checks of the migration wizard from the
// older edition, over the migration's steps (TW32Migration). Nothing is
// written before the finish page, which runs Execute: the chosen categories
// in the order groups, labels, templates, other settings.
//
// Page ids: 0 choice of categories, 1 groups, 2 templates, 3 summary,
// 4 result.
//
// Ownership: the dialog owns the model; the model owns the migration.
// Threads: GUI thread.
#pragma once

#include "wizards/w32_migration.h"
#include "wizards/wzd_base_model.h"

class TW32WzdModel : public TWzdBaseModel {
public:
    static const WzdPageEntry kPageTable[];

    // store null: the current user's settings tree.
    explicit TW32WzdModel(WzdHost* host, RegistryStore* store = nullptr);

    int GetNextPage() override;
    int GetBackPage() override;
    bool CanNext(int page) override;
    bool CanBack(int) override { return true; }
    void PageChanged() override;

    // The summary of what will be written.
    __tnstrW MakeConfirmText();
    // The finish page's work; shows its messages and the result text.
    void Execute();

    bool Migrated = false;
    uint32_t Categories = 0;
    TW32Migration Migration;
};
