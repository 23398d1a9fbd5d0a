/*
 * Keeps one set of conversion settings for the process and drives a conversion from the file check
 * to the closing notifications. Convert records the files in the histories, lets PrepareFiles
 * supply the two dictionaries and the parameters, commits the settings, and runs a driver over the
 * pair. TUtyConvert::Run is the loop that moves entries from source to target. The settings are
 * read from the profile once, and later callers share the object in memory.
 */
#include "conversion/uty_convert.h"

#include <string>

#include "conversion/read_ahead.h"
#include "foundation/file_io.h"
#include "langproc/cconv_table_man.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"

namespace {

constexpr uint32_t kSameFileMessage = 0x1000021C;

ConvertSettings* g_settings = new ConvertSettings();  // lives for the process
bool g_loaded = false;

const char16_t* const kTableNames[4] = {u"CodeTable1", u"CodeTable2", u"CodeTable3", u"CodeTable4"};

}  // namespace

// The current value is handed along with each name as the fallback. The names have to agree with
// those in Write, or a setting does not survive a restart.
void ConvertSettings::Read(TRegKey* key) {
    if (!key) return;
    for (int i = 0; i < 4; ++i) tables[i] = key->ReadString(kTableNames[i], tables[i]);
    merge_mode = key->ReadInteger(u"MergeMode", merge_mode);
    chk_kanji = key->ReadInteger(u"ChkKanji", chk_kanji);
    cflags = key->ReadInteger(u"CFlags", cflags);
    cflags2 = key->ReadInteger(u"CFlags2", cflags2);
    lbr = key->ReadString(u"Lbr", lbr);
    rbr = key->ReadString(u"Rbr", rbr);
    level_fmt = key->ReadString(u"LevelFmt", level_fmt);
    delimiter = key->ReadString(u"Delimiter", delimiter);
    ratio = key->ReadInteger(u"Ratio", ratio);
    comp_policy = key->ReadInteger(u"CompPolicy", comp_policy);
    comp_exp = key->ReadString(u"CompExp", comp_exp);
    fast_db = key->ReadInteger(u"FastDB", fast_db);
    trs_items = key->ReadInteger(u"TrsItems", trs_items);
    ReadStringArray(history1, key, u"FileHistory1");
    ReadStringArray(history2, key, u"FileHistory2");
}

void ConvertSettings::Write(TRegKey* key, bool histories) const {
    if (!key) return;
    for (int i = 0; i < 4; ++i) key->WriteString(kTableNames[i], tables[i]);
    key->WriteInteger(u"MergeMode", merge_mode);
    key->WriteInteger(u"ChkKanji", chk_kanji);
    key->WriteInteger(u"CFlags", cflags);
    key->WriteInteger(u"CFlags2", cflags2);
    key->WriteString(u"Lbr", lbr);
    key->WriteString(u"Rbr", rbr);
    key->WriteString(u"LevelFmt", level_fmt);
    key->WriteString(u"Delimiter", delimiter);
    key->WriteInteger(u"Ratio", ratio);
    key->WriteInteger(u"CompPolicy", comp_policy);
    key->WriteString(u"CompExp", comp_exp);
    key->WriteInteger(u"FastDB", fast_db);
    key->WriteInteger(u"TrsItems", trs_items);
    // SaveSettings leaves the histories out; CommitSettings, which Convert calls once the files
    // are prepared, includes them.
    if (histories) {
        WriteStringArray(history1, key, u"FileHistory1");
        WriteStringArray(history2, key, u"FileHistory2");
    }
    key->Flush();
}

ConvertSettings& TUtyConvertBase::Settings() { return *g_settings; }

// Later calls return at once, so edits made in memory are not overwritten by the stored values.
void TUtyConvertBase::LoadSettings() {
    if (g_loaded) return;
    g_loaded = true;
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"Convert"));
    g_settings->Read(key.get());
}

void TUtyConvertBase::SaveSettings() {
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"Convert"));
    g_settings->Write(key.get(), false);
}

// The old object is deleted, so a reference obtained from Settings() earlier must not be used
// afterwards. The next LoadSettings reads the profile again.
void TUtyConvertBase::ResetSettings() {
    g_loaded = false;
    delete g_settings;
    g_settings = new ConvertSettings();
}

void TUtyConvertBase::CommitSettings() {
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"Convert"));
    g_settings->Write(key.get(), true);
}

// The base accepts every pair without opening anything. An override can fill the pair and the
// parameters, and a false answer ends Convert before a driver is made.
bool TUtyConvertBase::PrepareFiles(DicPair&, bool, int, int, ConvertParam&) { return true; }

// For the names A, B, a, B two tables are loaded: the third item takes the first one's table and
// the fourth the second's. An item left empty is not shared, so a repeated name is tried again.
ItemCodeTables LoadItemCodeTables(const __tnstrW (&names)[4]) {
    ItemCodeTables tables;
    const TCConvTableMan man;
    for (int i = 0; i < 4; ++i) {
        // Items that name one table share it.
        for (int j = 0; j < i && !tables.item[i]; ++j)
            if (tables.item[j] && CompareNoCaseW(names[j].c_str(), names[i].c_str()) == 0) tables.item[i] = tables.item[j];
        if (!tables.item[i]) tables.item[i] = man.LoadTable(names[i].c_str());
    }
    return tables;
}

// Comparing device and inode recognises one file under two spellings or through a hard link. A
// path that cannot be examined answers false, so a destination that does not exist yet passes.
bool IsSameFile(const char16_t* a, const char16_t* b) {
    if (!a || !b || !a[0] || !b[0]) return false;
    FileStatInfo sa, sb;
    if (Fio().StatPath(__tnstrW(a).ToUtf8(), &sa) != 0) return false;
    if (Fio().StatPath(__tnstrW(b).ToUtf8(), &sb) != 0) return false;
    return sa.device == sb.device && sa.inode == sb.inode;
}

bool TUtyConvertBase::Convert(const char16_t* source, bool flag, int source_format, const char16_t* target,
                              int target_format, bool* converted) {
    if (converted) *converted = false;
    LoadSettings();
    if (IsSameFile(source, target)) {
        ShowError(kSameFileMessage, nullptr);
        return false;
    }
    ConvertSettings& settings = Settings();
    settings.history1.Add(source);
    settings.history2.Add(target);
    DicPair pair;
    ConvertParam param;
    for (int i = 0; i < 4; ++i) param.tables[i] = settings.tables[i];
    param.merge_mode = settings.merge_mode;
    param.source_format = source_format;
    param.target_format = target_format;
    // The parameters are filled from the settings before this call, so PrepareFiles can still
    // change them for this run.
    if (!PrepareFiles(pair, flag, source_format, target_format, param)) {
        // The source was added to the history before the attempt; it is taken out again when
        // preparation fails.
        int at = settings.history1.Find(source);
        if (at >= 0) settings.history1.Delete(at);
        return false;
    }
    // This reports that preparation succeeded, not that the conversion did: it stays true when the
    // run below fails.
    if (converted) *converted = true;
    // Committing before the run keeps the settings and histories even if the conversion then
    // fails.
    CommitSettings();
    // The driver gets plain pointers into the pair, which is declared earlier and so outlives it.
    std::unique_ptr<IQnconv> driver(CreateDriver(GetOwner(), pair.side[0].get(), pair.side[1].get()));
    if (!driver) return false;
    driver->Begin(target);
    bool ok = driver->Run(param.stop_at_non_ascii, param.log_path.IsEmpty() ? nullptr : param.log_path.c_str(), source);
    if (pair.side[0]) pair.side[0]->Close();
    Finished();
    driver->Finish();
    // The driver is destroyed before Converted is called, so that step no longer finds it attached
    // to the dictionaries.
    driver.reset();
    if (ok) Converted(flag, target);
    return ok;
}

bool TUtyConvert::Run(const tnstrW_vec*, const char16_t*, const ConvertParam& param, Dictionary* source,
                      Dictionary* target, bool) {
    if (!source || !target) return false;
    count = 0;
    // Code tables are set before reading starts, because the first texts may be decoded as soon as
    // the reader runs.
    if (source->HasByteTexts()) source->SetCodeTables(LoadItemCodeTables(param.tables));
    bool ok = true;
    // A text source is read, and its entries prepared for the target, on
    // threads of their own (ReadAheadSource), and each batch goes to the
    // target in key order, so that its blocks fill as appends fill them.
    // An import that stops at the first non-ASCII headword takes the
    // entries in the order read, so that it stops where the source does.
    ReadAheadSource ahead;
    Dictionary* from = ahead.Start(source, target, !param.stop_at_non_ascii) ? &ahead : source;
    __tnstrW word;
    Japa japa;
    // A non-zero answer ends the loop for the end of the input and for an error alike; the error
    // code checked after the loop tells them apart.
    while (from->ReadNext(word, japa) == 0) {
        if (!word.IsEmpty()) {
            // Only the first UTF-16 unit is tested: "éa" stops the import, "aé" does not. Stopping
            // here leaves the result true.
            if (param.stop_at_non_ascii && word.c_str()[0] > 0x7F) break;
            // Entries go through the read-ahead object even when the source is read directly. The
            // count rises only after a successful write, and entries without a headword are
            // neither written nor counted.
            if (ahead.WriteLast(target, word, japa) != 0) {
                ok = false;
                break;
            }
            ++count;
        }
        // Both are emptied so that a field the next entry lacks does not keep this entry's text.
        japa.Clear();
        word.Clear();
    }
    // The reading threads must be stopped before the error code is read and the source closed,
    // since they use the same source.
    ahead.Stop();
    if (from->GetErrorCode() != 0) ok = false;
    source->Close();
    return ok;
}
