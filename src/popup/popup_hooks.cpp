#include "popup/popup_hooks.h"

#include <dlfcn.h>

#include <memory>
#include <vector>

#include "foundation/debug_monitor.h"
#include "foundation/folders.h"
#include "foundation/path_utils.h"
#include "platform/registry.h"
#include "platform/spawn.h"
#include "settings/reg_key_ini.h"
#include "settings/reg_key_r.h"

bool KickProgramFlag = false;

namespace {

constexpr char16_t kOlderEditionCommon[] = u"Software\\Velmora\\QARNW32L3\\Common";

__tnstrW InProgramFolder(const char16_t* name) {
    if (IsRootedPath(name)) return __tnstrW(name);
    __tnstrW path = ProgramFolder();
    path.tnstrAppend(name);
    return path;
}

struct PluginTable {
    tnstrW_vec list;
    std::vector<QHHookRecord> records;  // one per list entry; never resized while plug-ins hold them
};

PluginTable& Plugins() {
    static PluginTable table;
    return table;
}

bool HasPluginName(const char16_t* name) {
    const char16_t* ext = GetFileExtPtr(name);
    return CompareNoCaseNW(name, u"qh", 2) == 0 && ext && CompareNoCaseW(ext, u"so") == 0;
}

}  // namespace

bool FindKickProgram(__tnstrW& command) {
    command.Clear();
    TRegKeyIni qh(InProgramFolder(kQHIniName).c_str(), u"KickPrg");
    tnstrW_vec values;
    if (qh.EnumValues(values) && values.Count() > 0) {
        command = qh.ReadString(values.Text(0), u"");
        return true;
    }
    std::unique_ptr<TRegKeyR> older(TRegKeyR::OpenRoot(RegistryStore::CurrentUser(), kOlderEditionCommon, false));
    __tnstrW folder = older ? older->ReadString(u"Path", u"") : __tnstrW();
    if (folder.IsEmpty()) return false;
    folder = InProgramFolder(folder.c_str());
    __tnstrW value = TRegKeyIni(CombinePath(folder.c_str(), u"QARNSL.INI").c_str(), u"Default").ReadString(u"KICKPRG", u"");
    if (value.IsEmpty()) return false;
    if (HasFolderPart(value.c_str()) && FileExists(value.c_str())) command = value;
    else command = CombinePath(folder.c_str(), value.c_str());
    return true;
}

void KickProgram(const char16_t* argument) {
    __tnstrW command;
    if (!FindKickProgram(command) || command.IsEmpty()) return;
    command.tnstrAppend(u" ");
    command.tnstrAppend(argument ? argument : u"");
    // The spawn layer splits the line into an argument vector: no shell
    // ever reads the text, whatever it holds.
    RunProgram(command.c_str(), kShowNormal, nullptr);
}

void LoadPopupHookPlugins() {
    PluginTable& table = Plugins();
    table.list.Clear();
    table.records.clear();
    tnstrW_vec files;
    ListFolderFiles(files, ProgramFolder().c_str(), u"so");
    for (int i = 0; i < files.Count(); ++i) {
        if (HasPluginName(files.Text(i))) table.list.Add(InProgramFolder(files.Text(i)).c_str());
    }
    TRegKeyIni qh(InProgramFolder(kQHIniName).c_str(), u"PopupHook");
    tnstrW_vec listed;
    if (qh.EnumValues(listed)) {
        for (int i = 0; i < listed.Count(); ++i) {
            if (listed.Text(i)[0]) table.list.Add(InProgramFolder(listed.Text(i)).c_str());
        }
    }
    if (table.list.Count() == 0) return;
    table.records.assign(static_cast<size_t>(table.list.Count()), QHHookRecord{});
    for (int i = 0; i < table.list.Count(); ++i) {
        std::string path = PathToNative(table.list.Text(i));
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            DbgPrintf("PopupHook: %s", dlerror());
            continue;
        }
        auto init = reinterpret_cast<QHHookProc>(dlsym(library, "QHHookInit"));
        if (!init) continue;
        QHHookRecord& record = table.records[static_cast<size_t>(i)];
        record.hook = reinterpret_cast<QHHookProc>(dlsym(library, "QHHook"));
        if (record.hook && init(&record) != 0) record.hook = nullptr;
    }
}

int NotifyPopupHookPlugins(const char16_t* word) {
    PluginTable& table = Plugins();
    for (QHHookRecord& record : table.records) {
        if (!record.hook) continue;
        record.event = kQHEventPopup;
        record.arg = word;
        record.hook(&record);
    }
    return static_cast<int>(table.records.size());
}

void FreePopupHookPlugins() {
    PluginTable& table = Plugins();
    table.records.clear();
    table.records.shrink_to_fit();
}

const tnstrW_vec& PopupHookPluginList() { return Plugins().list; }
