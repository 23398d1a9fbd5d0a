/*
 * Loads the standard processor's character tables, adds the profile's irregular-form files to its
 * list, and maps printable ASCII to key codes and back. Both mapping directions read one range
 * table and are registered as a pair by the constructor.
 */
#include "langproc/langproc_std.h"

#include "foundation/path_utils.h"
#include "langproc/irreg_dic.h"
#include "langproc/lp_app.h"
#include "settings/qn_profile.h"

bool TLangProcStdSub::Open() {
    __tnstrW folder = LangProcFolder();
    SetSearchTablePath(CombinePath(folder.c_str(), u"SrchPat.ctt").c_str());
    return LoadMainTable(CombinePath(folder.c_str(), u"DefLangProc.ctt").c_str());
}

bool TLangProcStd::OpenIrregularForms() {
    if (TLangProcProfile* profile = LangProcAppProfile()) {
        AddProfileFormFiles(profile, [this, profile] {
            AddIrregularFile(LangProcShippedFile(profile->GetIrregDicPath(false)).c_str());
            AddIrregularFile(LangProcShippedFile(profile->GetIrregDicPath2(false)).c_str());
        });
    }
    // An empty list answers false without asking the base class to open it.
    return IrregularForms().FileCount() > 0 && TLangProc::OpenIrregularForms();
}

namespace {

// Printable ASCII ranges and the key codes they move to.
struct KeyRange {
    uint32_t first, last, key;
};
// The key ranges adjoin without gap or overlap from 0x21 to 0x7A, which keeps the mapping
// reversible: 0x41 becomes 0x2B, and 0x2B becomes 0x41 again.
constexpr KeyRange kKeyRanges[] = {
    {0x30, 0x39, 0x21}, {0x41, 0x5A, 0x2B}, {0x61, 0x7A, 0x45},
    {0x21, 0x2F, 0x5F}, {0x3A, 0x40, 0x6E}, {0x5B, 0x60, 0x75},
};

}  // namespace

TLangProcStd0::TLangProcStd0() { SetKeyCharMap(&CodeToKey, &KeyToCode); }

uint32_t TLangProcStd0::CodeToKey(uint32_t code) {
    for (const KeyRange& r : kKeyRanges)
        if (code >= r.first && code <= r.last) return code - r.first + r.key;
    return code;
}

uint32_t TLangProcStd0::KeyToCode(uint32_t key) {
    for (const KeyRange& r : kKeyRanges)
        if (key >= r.key && key <= r.key + (r.last - r.first)) return key - r.key + r.first;
    return key;
}
