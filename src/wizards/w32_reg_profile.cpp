/*
 * Reads the older edition's settings key and rebuilds its label tree so that it can be saved as a
 * label file. Section reads go through OpenKey, which makes sure of the root first, and fall back
 * to the caller's default when no key comes back. MigrateLabels chains the label steps: Read fills
 * tree_ through the recursive ReadTree, and Write saves what Read left there, so Write fails
 * without a successful Read.
 */
#include "wizards/w32_reg_profile.h"

#include "foundation/string_list.h"
#include "platform/registry.h"
#include "settings/qn_profile.h"
#include "settings/reg_key_r.h"

TW32RegProfile::TW32RegProfile(RegistryStore* store) : store_(store) { OpenRoot(); }

TW32RegProfile::~TW32RegProfile() = default;

bool TW32RegProfile::OpenRoot() {
    // A found root is kept; a missing one is looked for again on the next call.
    if (root_) return true;
    RegistryStore& store = store_ ? *store_ : RegistryStore::CurrentUser();
    root_.reset(TRegKeyR::OpenRoot(store, kOlderEditionRegistryPath, false));
    return root_ != nullptr;
}

TRegKey* TW32RegProfile::OpenKey(const char16_t* name) {
    if (!OpenRoot() || !name) return nullptr;
    return root_->OpenKey(name, true);
}

__tnstrW TW32RegProfile::ReadString(const char16_t* section, const char16_t* name, const char16_t* def) {
    std::unique_ptr<TRegKey> key(OpenKey(section));
    return key ? key->ReadString(name, def) : __tnstrW(def);
}

int TW32RegProfile::ReadInteger(const char16_t* section, const char16_t* name, int def) {
    std::unique_ptr<TRegKey> key(OpenKey(section));
    return key ? key->ReadInteger(name, def) : def;
}

namespace {

std::u16string Std(const __tnstrW& s) { return s.ToWideString(); }

bool ReadTree(TRegKey* key, ListArray& list, int& counter) {
    const __tnstrW left = key->ReadString(u"LSTR", u"");
    if (!left.IsEmpty()) {
        list.decorate = true;
        list.left = Std(left);
    }
    const __tnstrW right = key->ReadString(u"RSTR", u"");
    if (!right.IsEmpty()) {
        list.decorate = true;
        list.right = Std(right);
    }
    list.comment = key->ReadInteger(u"Comment", 0) != 0;
    // The numbers of this level's submenus start here. A level's labels are all read before any
    // recursion, so with two top-level submenus the counter is 2 when the first is entered: they
    // take keys "0" and "1", and a submenu inside the first takes "2".
    const int base = counter;
    tnstrW_vec labels;
    key->ReadMultiString(u"Label", labels);
    for (int i = 0; i < labels.Count(); ++i) {
        const std::u16string s = labels.Text(i);
        if (s.empty() || s[0] != u'\\') {
            list.AddLabel(s);
        } else if (s.size() >= 2 && s[1] == u'\\') {
            list.AddLabel(s.substr(1));
        } else if (s.size() >= 2 && s[1] == u'7') {
            // Tested before the control-code case, which would otherwise turn "\7" into the unit
            // 7.
            list.AddSubList(s.substr(2));
            ++counter;
        } else {
            // "\c": one unit, c - '0' modulo 65536 (a lone "\" reads c as 0).
            const char16_t c = s.size() >= 2 ? s[1] : u'\0';
            const char16_t unit = static_cast<char16_t>(static_cast<uint16_t>(c - u'0'));
            // For example "\:" gives 0x3A - 0x30 = 10, while "\0" gives 0 and becomes an empty
            // label.
            list.AddLabel(unit ? std::u16string(1, unit) : std::u16string());
        }
    }
    int next = base;
    for (int i = 0; i < list.Count(); ++i) {
        ListItem& item = list.Item(i);
        if (!item.sub) continue;
        std::unique_ptr<TRegKey> sub(key->OpenKey(__tnstrW(next++).c_str(), true));
        // One missing sub-key at any depth fails the whole read.
        if (!sub || !ReadTree(sub.get(), *item.sub, counter)) return false;
    }
    return true;
}

}  // namespace

bool TW32Labeling::Read() {
    tree_.reset();
    if (!profile_) return false;
    std::unique_ptr<TRegKey> section(profile_->OpenKey(u"Labeling"));
    if (!section) return false;
    auto tree = std::make_unique<ListArray>();
    int counter = 0;
    if (!ReadTree(section.get(), *tree, counter)) return false;
    // Stored only once complete, so Write can't save a half-read tree.
    tree_ = std::move(tree);
    return true;
}

bool TW32Labeling::Write(const char16_t* path) {
    if (!tree_) return false;
    const __tnstrW target = path ? __tnstrW(path) : AppProfile().GetLabelFilePath(true);
    return !target.IsEmpty() && SaveLabelFile(target.c_str(), *tree_) == 0;
}

bool MigrateLabels(TW32RegProfile* profile) {
    TW32Labeling labeling(profile);
    return labeling.Read() && labeling.Write();
}
