// TDicVupNotify: news of dictionary groups installed from distribution
// packages. A group with a valid upgrade key (18 hexadecimal characters)
// is asked about in one query ("dic_vinf", all keys joined by ","); the
// answers ("DicVerInfo" elements) go into the groups' own keys
// (VersionLatest, VersionDisp, Name) and are compared later, on the GUI
// thread, with each group's installed Version. Schedule and worker are
// TVupNotifyCommon's, kept in section "VersionDic".
//
// The shell: after a group has been opened, on an idle step, create one
// TDicVupNotify and call Start; on an idle step after its worker has ended
// (IsRunning false, or Start answered false) call CheckGroups for the
// selected group, show a status message when the map is not empty and
// delete the notifier. The group settings dialog and the list of updates
// call GetGroupVersion, OpenDownloadPage, AcknowledgeGroup and
// StartGroupVersionUp.
//
// Threads: Run on the worker (it collects the keys for itself and writes
// only the group keys and VersionDic); everything else on the GUI thread.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "groups/dic_group.h"
#include "settings/reg_key.h"
#include "wizards/vup_notify.h"

class TDicVupNotify : public TVupNotifyCommon {
public:
    // Group name -> upgrade key.
    using NewsMap = std::map<std::u16string, std::u16string>;

    TDicVupNotify() = default;
    ~TDicVupNotify() override;

    std::string BuildDownloadUrl(const char16_t* upgrade_key) override;
    __tnstrW DefaultServerUrl() override;
    bool SelectTarget(const char16_t* group_name) override;
    TRegKey* GetKey() override;
    __tnstrW GetCurrentVersion() override;
    void Run() override;
    // The download page of a group (by its upgrade key); false without one.
    bool OpenDownloadPage(const char16_t* group_name) override;

    bool CheckGroups(const char16_t* group_name, NewsMap& news);
    bool CheckDictionary(const char16_t* dictionary_file, NewsMap& news);
    bool FindNewerGroups(const char16_t* dictionary_file, tnstrW_vec* groups);
    void GroupsHoldingDictionary(const char16_t* dictionary_file, GroupTextMap& holders);
    bool GetGroupVersion(const char16_t* group_name, __tnstrW& installed, __tnstrW& shown, TRegKey* group_section = nullptr);
    __tnstrW UpgradeKeyOf(const char16_t* group_name);
    void AcknowledgeGroup(const char16_t* group_name);
    // The group settings dialog's newer-version link: 1 when the group's
    // download page was handed to the browser, 0 when the group has no
    // upgrade key (or the page cannot open).
    int StartGroupVersionUp(const char16_t* group_name);
    // The group's key of section Group (opened for writing), null when the
    // group has none.
    std::unique_ptr<TRegKey> OpenGroupKey(const char16_t* group_name, TRegKey* group_section = nullptr);
    void LoadUpgradeKeys();

protected:
    const char16_t* SectionName() const override { return u"VersionDic"; }

private:
    std::unique_ptr<TRegKey> group_key_;
    GroupTextMap upgrade_keys_;  // upgrade key -> group name
};
