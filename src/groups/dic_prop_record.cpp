/*
 * Finds a dictionary file that is missing from its place, and moves one dictionary's options
 * between a DICNAME and the record that the property dialog edits. DicNameToProp hands out
 * pointers into the DICNAME, so that object has to stay in place while the record is in use.
 */
#include "groups/dic_prop_record.h"

#include "foundation/file_location.h"
#include "foundation/path_utils.h"
#include "groups/dic_group.h"
#include "settings/qn_profile.h"

bool ResolveDictionaryPath(const char16_t* name, __tnstrW* out) {
    if (!name || !*name) {
        out->Clear();
        return false;
    }
    const char16_t* file = GetFileNamePtr(name);
    if (file == name) {
        const __tnstrW& previous = AppProfile().PrevProgramPath();
        if (!previous.IsEmpty()) {
            *out = CombinePath(previous.c_str(), name);
            if (FileExists(out->c_str())) return true;
        }
        __tnstrW folder = AppProfile().GetDictionaryPath(false);
        *out = CombinePath(folder.c_str(), name);
        return FileExists(out->c_str());
    }
    *out = CombinePath(AppProfile().GetProgramFolder().c_str(), file);
    return FileExists(out->c_str());
}

void DicNameToProp(DICNAME& name, TDicPropRecord* record) {
    record->readOnly = name.readOnly != 0;
    record->noSearch = name.noSearch != 0;
    name.GetFullPath(record->path);
    record->compChoice = name.compPolicy == 0 ? 0 : name.compPolicy == 1 ? 1 : 2;
    record->epwFile = &name.epwFile;
    record->gTrans = &name.gaijiTable;
    record->fLinkPath = &name.fileLinkPath;
    record->inet = name.inet != 0;
    record->autoWaeiName = name.autoWaeiName;
}

void PropToDicName(const TDicPropRecord& record, DICNAME& name) {
    name.readOnly = record.readOnly ? 1 : 0;
    name.noSearch = record.noSearch ? 1 : 0;
    __tnstrW path = record.path;
    MakeRelativePath(path);
    name.name = path;
    // DicNameToProp shows policies other than 0 and 1 as choice 2, which is stored here as 19; a
    // choice outside 0 to 2 leaves the policy as it was.
    switch (record.compChoice) {
        case 0: name.compPolicy = 0; break;
        case 1: name.compPolicy = 1; break;
        case 2: name.compPolicy = 19; break;
        default: break;
    }
    // epwFile, gTrans and fLinkPath need no copy back: they point at the fields of the DICNAME
    // itself.
    name.inet = record.inet ? 1 : 0;
    name.autoWaeiName = record.autoWaeiName;
}
