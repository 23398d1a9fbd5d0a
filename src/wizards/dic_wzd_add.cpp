// The add path of the dictionary wizard: the checks of its pages and the
// work of its last page (an existing or a new dictionary into an existing
// or a new group).
//
// A dictionary the wizard created is removed again when storing the group
// fails, so that a failed run leaves neither a group entry nor a stray
// empty file behind.
#include "dictionary/qarn.h"
#include "dictionary/shared_dic_client.h"
#include "foundation/file_io.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "groups/dic_group.h"
#include "inet/temp_dic.h"
#include "wizards/dic_file_type.h"
#include "wizards/dic_wzd_model.h"

namespace {

constexpr uint32_t kTextAddFailed = 0x1000016A;

bool PathExists(const __tnstrW& path) { return FileExists(path.c_str()); }

}  // namespace

bool TDicWzdModel::CheckAddFile() {
    if (!AddExisting) return true;
    if (DicFileName.IsEmpty() || !PathExists(DicFileName)) {
        ErrorBox(0x1000015Du);
        return false;
    }
    int second = -1;
    const int type = WizardDicFileType(DicFileName.c_str(), &second);
    if (type == kWizardTypeUnknown && second != 0) {
        ErrorBox(0x100000EBu);
        return false;
    }
    if (type == kWizardTypeConfig) {
        ErrorBox(0x1000015Eu);
        return false;
    }
    if (type != kWizardTypeNative) {
        ErrorBox(0x1000015Fu);
        return false;
    }
    return true;
}

bool TDicWzdModel::CheckNewDicName() {
    if (!DicFileExists(DicFileName.c_str())) return true;
    const char16_t* format = GetResText(0x10000170);
    return Confirm(FormatStr(format ? format : u"%s", DicFileName.c_str()).c_str());
}

bool TDicWzdModel::CheckAddGroup() {
    if (AddToGroup) {
        if (DicLanguage >= 0 && GroupLanguage >= 0 && DicLanguage != GroupLanguage) {
            ErrorBox(0x10000182u);
            return false;
        }
        return true;
    }
    if (AppGroups().Count() >= kMaxGroups) {
        ErrorBox(0x1000021Fu);
        return false;
    }
    if (AppGroups().FindName(NewGroupName.c_str()) >= 0) {
        ErrorBox(0x10000273u);
        return false;
    }
    return true;
}

bool TDicWzdModel::CreateNativeDic(const __tnstrW& path) {
    Qarn* q = FindOrNewQarn(nullptr);
    if (!q) {
        ErrorBox(0x100000D1u);
        return false;
    }
    const int error = q->Create(path.c_str(), u"", 0, 9, DicLanguage);
    if (error == 0) q->Close();
    q->Release();
    if (error != 0) {
        const char16_t* format = GetResText(0x100000DD);
        ErrorBox(FormatStr(format ? format : u"%s", path.c_str()).c_str());
        return false;
    }
    return true;
}

bool TDicWzdModel::CreateNetDic(const __tnstrW& path) {
    if (!CreateNativeDic(path)) return false;
    __tnstrW temp;
    MakeTempDicName(path.c_str(), temp);
    Qarn* copy = OpenTempDic(temp.c_str(), InetUrl.c_str());
    if (!copy) {
        const char16_t* format = GetResText(0x10000192);
        ErrorBox(FormatStr(format ? format : u"%s", temp.c_str()).c_str());
        Fio().Remove(path.ToUtf8());
        return false;
    }
    WriteInetUrlProperty(copy, InetUrl.c_str());
    CloseTempDic(copy);
    return true;
}

void TDicWzdModel::AddFailed(const __tnstrW& created) {
    SetResultText(kTextAddFailed);
    if (created.IsEmpty()) return;
    Fio().Remove(created.ToUtf8());
    if (NewDicKind == 1) {
        __tnstrW temp;
        MakeTempDicName(created.c_str(), temp);
        Fio().Remove(temp.ToUtf8());
    }
}

void TDicWzdModel::RunAdd() {
    SelGroupArray& groups = AppGroups();
    if (!AddToGroup) {
        const int existing = groups.FindName(NewGroupName.c_str());
        if (existing >= 0) {
            AddToGroup = true;
            AddGroupIndex = existing;
        } else if (groups.Count() > kMaxGroups - 1) {
            SetResultText(kTextAddFailed);
            ErrorBox(0x1000021Fu);
            return;
        }
    }
    DicGroup group;
    DicNames names;
    if (AddToGroup && groups.Read(AddGroupIndex, group, names, false) == 0) {
        SetResultText(kTextAddFailed);
        return;
    }
    if (names.Count() >= kMaxGroupDics) {
        SetResultText(kTextAddFailed);
        ErrorBox(0x10000220u);
        return;
    }
    const __tnstrW path = CombinePath(GetDicFolder().c_str(), DicFileName.c_str());
    if (names.FindFile(path.c_str()) >= 0) {
        SetResultText(kTextAddFailed);
        ErrorBox(0x10000181u);
        return;
    }
    __tnstrW created;
    if (!AddExisting) {
        if (!(NewDicKind == 1 ? CreateNetDic(path) : CreateNativeDic(path))) {
            SetResultText(kTextAddFailed);
            return;
        }
        created = path;
    }
    const bool inet = !AddExisting && NewDicKind == 1;
    names.Add(new DICNAME(path.c_str(), false, false, 1, nullptr, nullptr, nullptr, inet));
    int index;
    if (AddToGroup) {
        index = AddGroupIndex;
        if (groups.Modify(index, group, names) != 0) index = -1;
    } else {
        index = groups.Add(new DicGroup(NewGroupName.c_str()), names);
    }
    if (index < 0) {
        AddFailed(created);
        ErrorBox(kTextAddFailed);
        return;
    }
    groups.SetSel(index);
    SetResultText(0x100000BCu);
    SetFinishMode(true);
}
