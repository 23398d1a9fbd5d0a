/*
 * Finds out whether installed dictionary groups have newer versions and leads to their download
 * page. Run queries the server for the installed upgrade keys and stores the answers under each
 * group's settings key. The check methods later compare those stored values with the installed
 * version, without asking the server. The settings are thus the link between the two sides, while
 * upgrade_keys_ is a separate cache that Run leaves alone.
 */
#include "wizards/dic_vup_notify.h"

#include <vector>

#include "foundation/path_utils.h"
#include "settings/program_version.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"

// Run belongs to this class, so the worker has to end before the members here are destroyed.
TDicVupNotify::~TDicVupNotify() { StopWorker(); }

__tnstrW TDicVupNotify::DefaultServerUrl() { return __tnstrW(kDicUpdateUrl); }

// Uses the caller's section, which spares reopening it in loops, or opens one for this call. An
// empty name or an unknown group gives null, and the caller owns the returned key.
std::unique_ptr<TRegKey> TDicVupNotify::OpenGroupKey(const char16_t* group_name, TRegKey* group_section) {
    std::unique_ptr<TRegKey> own;
    if (!group_section) {
        own.reset(AppProfile().CreateKey(u"Group"));
        group_section = own.get();
    }
    if (!group_section || !group_name || !group_name[0] || !group_section->KeyExists(group_name)) return nullptr;
    return std::unique_ptr<TRegKey>(group_section->OpenKey(group_name, false));
}

bool TDicVupNotify::SelectTarget(const char16_t* group_name) {
    // A failed selection also drops the previous target, after which GetKey returns null and
    // GetCurrentVersion an empty text.
    group_key_ = OpenGroupKey(group_name);
    return group_key_ != nullptr;
}

TRegKey* TDicVupNotify::GetKey() { return group_key_.get(); }

__tnstrW TDicVupNotify::GetCurrentVersion() {
    return group_key_ ? group_key_->ReadString(u"Version", u"") : __tnstrW();
}

void TDicVupNotify::LoadUpgradeKeys() {
    // An empty map counts as not loaded. Once filled it is not refreshed here, so a group added
    // later is not seen through it.
    if (upgrade_keys_.empty()) CollectUpgradeKeys(&upgrade_keys_, nullptr);
}

void TDicVupNotify::Run() {
    // The worker's own copy of the keys: the GUI's map is not touched here.
    GroupTextMap keys;
    CollectUpgradeKeys(&keys, nullptr);
    __tnstrW target;
    for (const auto& [key, name] : keys) {
        // The comma goes in front of every key but the first: keys A and B give "A,B".
        if (!target.IsEmpty()) target.tnstrAppend(u",");
        target.tnstrAppend(key.c_str());
    }
    __tnstrW version = AppProfile().ReadString(u"Version", u"Version", u"");
    std::vector<TVerInfo> answers;
    int64_t next = 0;
    // A failed query returns before anything is written, so the stored versions and the next
    // access time stay as they were.
    if (!BuildQuery("dic_vinf", "QARN2", nullptr, version, target, answers, "DicVerInfo", &next)) return;
    if (std::unique_ptr<TRegKey> section = OpenSection()) section->WriteInt64(u"VersionNextAccess", next);
    std::unique_ptr<TRegKey> groups(AppProfile().CreateKey(u"Group"));
    if (!groups) return;
    for (const auto& [key, name] : keys) {
        if (name.empty()) continue;
        for (const TVerInfo& answer : answers) {
            if (answer.UpgradeKey.view() != key) continue;
            // An answer whose version is not a version text writes nothing, yet it still ends the
            // search for this key.
            if (IsVersionText(answer.Version)) {
                if (std::unique_ptr<TRegKey> group = OpenGroupKey(name.c_str(), groups.get())) {
                    group->WriteString(u"VersionLatest", answer.Version);
                    group->WriteString(u"VersionDisp", answer.DispVersion);
                    group->WriteString(u"Name", answer.Name);
                }
            }
            break;  // the first answer for the key decides
        }
    }
}

std::string TDicVupNotify::BuildDownloadUrl(const char16_t* upgrade_key) {
    std::string base = GetServerUrl();
    if (base.empty()) return base;
    return ToQueryUrl(base, "dic_upgrade", "QARN2", u"JP", nullptr, upgrade_key, false, true);
}

bool TDicVupNotify::OpenDownloadPage(const char16_t* group_name) {
    __tnstrW key = UpgradeKeyOf(group_name);
    if (key.IsEmpty()) return false;
    return TVupNotifyCommon::OpenDownloadPage(key);
}

int TDicVupNotify::StartGroupVersionUp(const char16_t* group_name) { return OpenDownloadPage(group_name) ? 1 : 0; }

// The map is keyed by upgrade key, so a group is found by walking its values. The name must match
// exactly, including case; an unknown group gives an empty key.
__tnstrW TDicVupNotify::UpgradeKeyOf(const char16_t* group_name) {
    LoadUpgradeKeys();
    std::u16string_view wanted(group_name ? group_name : u"");
    for (const auto& [key, name] : upgrade_keys_)
        if (name == wanted) return __tnstrW(key);
    return __tnstrW();
}

void TDicVupNotify::GroupsHoldingDictionary(const char16_t* dictionary_file, GroupTextMap& holders) {
    holders.clear();
    tnstrW_vec names;
    if (!ReadStoredGroupNames(names)) return;
    std::unique_ptr<TRegKey> groups(AppProfile().CreateKey(u"Group"));
    for (int i = 0; i < names.Count(); ++i) {
        std::unique_ptr<TRegKey> group = OpenGroupKey(names.Text(i), groups.get());
        if (!group) continue;
        __tnstrW key = group->ReadString(u"UpgradeKey", u"");
        // Groups without a valid upgrade key are left out, since an update could not be matched to
        // them.
        if (!IsUpgradeKey(key)) continue;
        tnstrW_vec files;
        ReadGroupFileList(names.Text(i), files);
        for (int f = 0; f < files.Count(); ++f) {
            if (SameTextNoCase(files.Text(f), dictionary_file)) {
                // Holders are keyed by upgrade key: if two groups share one, the later group's
                // name replaces the earlier.
                holders[key.ToWideString()] = names.Text(i);
                break;
            }
        }
    }
}

bool TDicVupNotify::GetGroupVersion(const char16_t* group_name, __tnstrW& installed, __tnstrW& shown,
                                    TRegKey* group_section) {
    installed.Clear();
    shown.Clear();
    std::unique_ptr<TRegKey> group = OpenGroupKey(group_name, group_section);
    if (!group) return false;
    installed = group->ReadString(u"Version", u"");
    shown = group->ReadString(u"VersionDisp", u"");
    // VersionDisp is preferred, with VersionLatest as the fallback. Both can be empty although the
    // result is true, so callers must test the texts.
    if (shown.IsEmpty()) shown = group->ReadString(u"VersionLatest", u"");
    return true;
}

bool TDicVupNotify::FindNewerGroups(const char16_t* dictionary_file, tnstrW_vec* groups) {
    GroupTextMap holders;
    GroupsHoldingDictionary(dictionary_file, holders);
    bool any = false;
    for (const auto& [key, name] : holders) {
        __tnstrW installed, shown;
        if (!GetGroupVersion(name.c_str(), installed, shown)) continue;
        // A group counts as newer when both versions are known and the installed one is lower: 1.0
        // against 1.1 is reported, 1.1 against 1.1 is not.
        if (installed.IsEmpty() || shown.IsEmpty() || CompareVersionText(installed, shown) >= 0) continue;
        any = true;
        // A null list is allowed for callers that need just the yes or no.
        if (groups) groups->Add(name.c_str());
    }
    return any;
}

bool TDicVupNotify::CheckDictionary(const char16_t* dictionary_file, NewsMap& news) {
    if (!IsNotifyOn()) return false;
    tnstrW_vec newer;
    FindNewerGroups(dictionary_file, &newer);
    for (int i = 0; i < newer.Count(); ++i) {
        if (!IsAcknowledged(newer.Text(i))) news[newer.Text(i)] = UpgradeKeyOf(newer.Text(i)).ToWideString();
    }
    // The map is not cleared here, so the result also covers entries the caller put in before.
    // CheckGroups relies on this to gather the news of several files.
    return !news.empty();
}

bool TDicVupNotify::CheckGroups(const char16_t* group_name, NewsMap& news) {
    if (!IsNotifyOn()) return false;
    tnstrW_vec files;
    ReadGroupFileList(group_name, files);
    for (int i = 0; i < files.Count(); ++i) CheckDictionary(files.Text(i), news);
    return !news.empty();
}

void TDicVupNotify::AcknowledgeGroup(const char16_t* group_name) {
    // A group without an upgrade key is never reported as newer, so there is nothing to
    // acknowledge for it.
    if (!UpgradeKeyOf(group_name).IsEmpty()) Acknowledge(nullptr, group_name);
}
