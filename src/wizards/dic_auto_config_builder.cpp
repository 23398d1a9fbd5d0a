/*
 * Writes one stored group out as a configuration file in the temporary folder, then zips that file
 * together with the files it names. Build must have returned true before MakePackage runs on the
 * same object, because it sets configPath and dicPaths and fills up dicStates, which MakePackage
 * goes by. The group's definition comes from the group store, its fonts from the profile, and
 * server addresses from the dictionaries' local copies. Failures return false with the code in
 * error; a file that could not be packed is also named in failedFile.
 */
#include "wizards/dic_auto_config_builder.h"

#include <vector>

#include "conversion/zip_archive.h"
#include "dictionary/qarn.h"
#include "dictionary/shared_dic_client.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/path_utils.h"
#include "groups/dic_group.h"
#include "inet/temp_dic.h"
#include "platform/ini_file.h"
#include "settings/qn_profile.h"
#include "settings/reg_key_ini.h"

namespace {

std::unique_ptr<TRegKey> Own(TRegKey* key) { return std::unique_ptr<TRegKey>(key); }

// The server address kept in a dictionary's local copy, when it has one;
// the copy is only read, never made.
__tnstrW InetUrlOf(const char16_t* dictionary) {
    __tnstrW copy, url;
    MakeTempDicName(dictionary, copy);
    if (!FileExists(copy) || IsDirectory(copy)) return url;
    Qarn* dic = FindOrNewQarn(copy);
    if (!dic) return url;
    // Close pairs with a successful Open, Release with the object itself. A copy that cannot be
    // opened therefore gives an empty address, not an error.
    if (dic->Open(copy, QarnBase::kReadOnly) == 0) {
        ReadInetUrlProperty(dic, url);
        dic->Close();
    }
    dic->Release();
    return url;
}

}  // namespace

TDicAutoConfigBuilder::TDicAutoConfigBuilder() : TDicAutoConfigCommon(kBuilder, true) {}

// Runs before the base destructor, so the zip writer is gone before the configuration file it may
// have as a source is deleted.
TDicAutoConfigBuilder::~TDicAutoConfigBuilder() { zip.reset(); }

bool TDicAutoConfigBuilder::Build(const char16_t* config_name, int group_index) {
    error = kAcOk;
    configPath = CombinePath(GetTempFolder(), config_name);
    const std::string native = PathToNative(configPath);
    // Values left from an earlier run must not mix with the new ones, so the path is cleared both
    // on disk and in IniStore before the key is opened.
    Fio().Remove(native);
    IniStore::Instance().Forget(native);
    if (configPath.IsEmpty() || GetTempFolder().IsEmpty()) return Fail(kAcNoMemory);
    TRegKeyIni root(configPath, u"");

    DicGroup group;
    DicNames names;
    SelGroupArray& groups = AppGroups();
    if (group_index < 0 || group_index >= groups.Count() || !groups.Read(group_index, group, names, false))
        return Fail(kAcOther);
    groupName = group.name;

    IniStore::DeferCommits batch;
    auto setup = Own(root.CreateKey(u"Setup"));
    if (!setup || !setup->WriteString(u"GroupName", groupName)) return Fail(kAcNoMemory);

    dicPaths.Clear();
    dicNames.Clear();
    tnstrW_vec bare;
    for (int i = 0; i < names.Count(); ++i) {
        __tnstrW full = names[i]->FullPath();
        __tnstrW name = ConfigFileNamePart(full);
        dicPaths.Add(full.c_str());
        dicNames.Add(name.c_str());
        bare.Add(name.c_str());
        // Choices the wizard already made stay; missing entries become 0, which means packed. With
        // three dictionaries and dicStates {1} the result is {1, 0, 0}.
        if (static_cast<int>(dicStates.size()) <= i) dicStates.push_back(0);
        // FullPath has to be taken before this, since the entry holds just the bare name
        // afterwards. The group is then written without this computer's folders.
        names[i]->name = name;
    }
    // The group as the group store writes it, but with the names exactly as
    // given: a configuration file is not the profile, so no path of it is
    // made relative to the profile's INI file.
    auto file_groups = Own(root.CreateKey(u"Group"));
    if (!file_groups || !file_groups->WriteStringList(groupName, bare, u'\t') || !group.WriteValues(names, file_groups.get()))
        return Fail(kAcOther);
    auto file_group = Own(file_groups->CreateKey(groupName));
    if (!file_group) return Fail(kAcOther);

    tnstrW_vec add_names;
    for (int i = 0; i < addFiles.Count(); ++i) add_names.Add(ConfigFileNamePart(addFiles.Text(i)).c_str());
    __tnstrW add_text;
    for (int i = 0; i < add_names.Count(); ++i) {
        if (i) add_text.tnstrAppend(u"\t");
        add_text.tnstrAppend(add_names.Text(i));
    }
    const std::pair<const char16_t*, __tnstrW> values[] = {
        {u"Copyright", copyright}, {u"DicUrl", dicUrl},        {u"UpgradeKey", upgradeKey},
        {u"Version", version},     {u"ReadMe", readMePath.IsEmpty() ? __tnstrW() : ConfigFileNamePart(readMePath)},
        {u"UserAddFiles", add_text},
    };
    for (const auto& [name, text] : values)
        if (!text.IsEmpty()) setup->WriteString(name, text);

    int uniq = 0;
    auto group_key = Own(OpenGroupKey(groupName, &uniq));
    std::unique_ptr<TRegKey> common;
    TRegKey* source = group_key.get();
    // Bit 0 of uniq set means the group has fonts of its own; otherwise the values are taken from
    // the profile's Common key.
    if (!(uniq & 1)) {
        common.reset(AppProfile().CreateKey(u"Common"));
        source = common.get();
    }
    if (!source) return Fail(kAcOther);
    for (int k = 0; k < kFontItemCount; ++k) {
        int item = kFontItems[k];
        if (fontKinds[k] != 1 && fontKinds[k] != 2) continue;
        __tnstrW face = FontValueName(u"FontName", item);
        __tnstrW charset = FontValueName(u"FontCharSet", item);
        __tnstrW height = FontValueName(u"FontHeight", item);
        if (source->ValueExists(face)) file_group->WriteString(face, source->ReadString(face, u""));
        if (source->ValueExists(charset)) file_group->WriteInteger(charset, source->ReadInteger(charset, 0));
        // Kind 1 leaves the height out. The installer copies a value only when the file has it, so
        // no height is then set for the new group.
        if (fontKinds[k] == 2 && source->ValueExists(height))
            file_group->WriteInteger(height, source->ReadInteger(height, 0));
        // ApplyFonts passes over an item whose FontUseUniq is absent or 0, so without this the
        // face and character set above would be ignored.
        file_group->WriteInteger(FontValueName(u"FontUseUniq", item), 1);
    }

    for (int i = 0; i < dicPaths.Count(); ++i) {
        // The number is the dictionary's position in the group, gaps included: if only the third
        // has an address, the file holds InetUrl2 alone. PrepareInetDics looks it up by the same
        // position.
        __tnstrW url = InetUrlOf(dicPaths.Text(i));
        if (!url.IsEmpty()) file_group->WriteString(IndexedValueName(u"InetUrl", i), url);
    }
    RemoveEmptyValues();
    file_group->DeleteValue(u"CompPolicy");
    file_group->DeleteValue(u"LangProc");
    return true;
}

void TDicAutoConfigBuilder::RemoveEmptyValues() {
    TRegKeyIni root(configPath, u"");
    tnstrW_vec sections;
    root.EnumAllSections(sections);
    for (int s = 0; s < sections.Count(); ++s) {
        TRegKeyIni section(configPath, sections.Text(s));
        tnstrW_vec values;
        // The names are collected first, so deleting values does not disturb the enumeration.
        section.EnumValues(values);
        for (int v = 0; v < values.Count(); ++v)
            if (section.ReadString(values.Text(v), u"").IsEmpty()) section.DeleteValue(values.Text(v));
    }
}

bool TDicAutoConfigBuilder::AddToPackage(const char16_t* path, const char16_t* shown_name) {
    if (zip->AddFile(path)) return true;
    failedFile = shown_name;
    // The code is taken before Discard, so dropping the archive cannot change what is reported.
    error = MapZipError(zip->Error());
    zip->Discard();
    return false;
}

bool TDicAutoConfigBuilder::MakePackage(const char16_t* package_path) {
    error = kAcOk;
    failedFile.Clear();
    zip.reset();
    zip = std::make_unique<TZip>();
    if (!zip->Create(package_path)) return Fail(MapZipError(zip->Error()));
    if (!AddToPackage(configPath, configPath)) return false;
    if (!readMePath.IsEmpty() && !AddToPackage(readMePath, readMePath)) return false;
    for (int i = 0; i < dicPaths.Count(); ++i) {
        // States 1 and 2 both leave the file out; an index past the end of dicStates counts as
        // packed.
        bool leave_out = i < static_cast<int>(dicStates.size()) && dicStates[static_cast<size_t>(i)] != 0;
        if (!leave_out && !AddToPackage(dicPaths.Text(i), dicPaths.Text(i))) return false;
    }
    for (int i = 0; i < dicPaths.Count(); ++i) {
        for (const char16_t* ext : {u"irg", u"twl"}) {
            __tnstrW companion = ChangeFileExt(dicPaths.Text(i), ext);
            if (FileExists(companion) && !AddToPackage(companion, companion)) return false;
        }
    }
    __tnstrW swd;
    for (int i = 0; i < addFiles.Count(); ++i) {
        const char16_t* name = addFiles.Text(i);
        __tnstrW path(name);
        if (!HasFolderPart(name)) {
            // The SWD folder is looked up once, and only if some added file was given as a bare
            // name.
            if (swd.IsEmpty()) swd = AppProfile().GetSwdPath(false);
            path = CombinePath(swd, name);
        }
        if (!AddToPackage(path, name)) return false;
    }
    // The archive is written now, so that the configuration can go.
    if (!zip->Close()) {
        failedFile = package_path;
        Fio().Remove(PathToNative(package_path));
        return Fail(MapZipError(zip->Error()));
    }
    // The configuration now exists only inside the package, so another MakePackage needs a new
    // Build first.
    Fio().Remove(PathToNative(configPath));
    return true;
}
