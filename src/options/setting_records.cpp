/*
 * Moves settings between the profile and the plain fields of one record per options page. Load
 * overwrites the fields and Save writes them back, so a Save without a Load before it stores the
 * initial values. Some values are converted on the way: the capture mode word, the history size
 * and the input-method bits. The word-edit record works through one shared settings object instead
 * of reading its keys itself.
 */
#include "options/setting_records.h"

#include "dictionary/linked_file_path.h"
#include "history/que_history.h"
#include "settings/qn_profile.h"

namespace {

constexpr const char16_t* kCommon = u"Common";

// Any stored value but 0 reads as true; def applies when the key is absent.
bool ReadFlag(const char16_t* section, const char16_t* name, bool def) {
    return AppProfile().ReadInteger(section, name, def ? 1 : 0) != 0;
}
void WriteFlag(const char16_t* section, const char16_t* name, bool on) {
    AppProfile().WriteInteger(section, name, on ? 1 : 0);
}

}  // namespace

// --- environment --------------------------------------------------------

void TRConfigEnv::Load() {
    QnProfile& p = AppProfile();
    TaskTray = p.GetTaskTray();
    VUPNotify = p.GetVUPNotify();
    AltEnter = p.GetAltEnter();
    OldMem = p.GetOldMem();
    DicCheck = p.GetDicCheck();
    OnDemandAccess = p.GetOnDemandAccess();
    WheelScroll = p.GetWheelScroll();
    PlayAudioIssue = ReadFlag(kCommon, u"PlayAudioIssue", false);
}

void TRConfigEnv::Save() {
    QnProfile& p = AppProfile();
    WriteFlag(kCommon, u"TaskTray", TaskTray);
    WriteFlag(u"Version", u"VUPNotify", VUPNotify);
    WriteFlag(kCommon, u"AltEnter", AltEnter);
    p.SetOldMem(OldMem);
    p.SetWheelScroll(WheelScroll);
    p.SetDicCheck(DicCheck);
    p.SetOnDemandAccess(OnDemandAccess);
    WriteFlag(kCommon, u"PlayAudioIssue", PlayAudioIssue);
}

// --- search ---------------------------------------------------------------

void TRSearchConfig::Load() {
    // These defaults equal the member initialisers in the header; change both together, so that an
    // empty store and an unloaded record agree.
    AutoSearchAllText = ReadFlag(kCommon, u"AutoSearchAllText", true);
    AutoLink = ReadFlag(kCommon, u"AutoLink", false);
    SearchMT = ReadFlag(kCommon, u"SearchMT", true);
}

void TRSearchConfig::Save() {
    WriteFlag(kCommon, u"AutoSearchAllText", AutoSearchAllText);
    WriteFlag(kCommon, u"AutoLink", AutoLink);
    WriteFlag(kCommon, u"SearchMT", SearchMT);
}

// --- automatic search -------------------------------------------------------

void TRAutoSearch::SetFromMode(int m) {
    AutoSearch = (m & kCaptureOn) != 0;
    // The pop-up window bit wins when both are set: 0x0421 gives Mode 2, and ModeWord then returns
    // 0x0021.
    Mode = (m & kCaptureToPopupWindow) ? 2 : (m & kCaptureQuickPopup) ? 1 : 0;
    // The whole word is kept, because ModeWord takes the bits the page does not show from here.
    Flags = m;
}

int TRAutoSearch::ModeWord() const {
    // The three owned bits are cleared from Flags and set anew from the fields. Word 0x1411 loads
    // as on with Mode 1; after Mode changes to 2 the result is 0x1031, with 0x1000 and 0x0010
    // kept.
    int m = (AutoSearch ? kCaptureOn : 0) | (Flags & ~(kCaptureOn | kCaptureToPopupWindow | kCaptureQuickPopup));
    if (Mode == 1) m |= kCaptureQuickPopup;
    if (Mode == 2) m |= kCaptureToPopupWindow;
    return m;
}

void TRAutoSearch::Load() {
    SetFromMode(AppProfile().ReadInteger(kCommon, u"CBMode", 0));
    MaxChars = AppProfile().ReadInteger(kCommon, u"QPNChar", 0);
    Exclusions = AppProfile().ReadString(kCommon, u"ASRest", u"");
}

void TRAutoSearch::Save() {
    AppProfile().WriteInteger(kCommon, u"CBMode", ModeWord());
    AppProfile().WriteString(kCommon, u"ASRest", Exclusions.c_str());
    AppProfile().WriteInteger(kCommon, u"QPNChar", MaxChars);
}

// --- history ----------------------------------------------------------------

void TRConfigHistory::Load() {
    // An absent key means on, and so does any value but 0; Save normalises it to kHistoryOn.
    UseHistory = AppProfile().ReadInteger(kCommon, u"History", kHistoryOn) != 0;
    FileName = GetHistoryFileName();
    // Whole kilobytes: a limit of 1500 bytes loads as 1 and would be saved as 1024.
    MaxFileSizeKB = GetHistoryLimit() / 1024;
    MaxWords = GetMaxWords();
}

void TRConfigHistory::Save() {
    AppProfile().WriteInteger(kCommon, u"History", UseHistory ? kHistoryOn : 0);
    SetHistoryFileName(FileName.c_str());
    AppProfile().WritePath(u"HistName", FileName.c_str());
    SetHistoryLimit(MaxFileSizeKB * 1024);
    SetMaxWords(MaxWords);
}

int TRConfigHistory::GetMaxWords() { return AppProfile().ReadInteger(kCommon, u"MaxHistory", kDefaultMaxWords); }

void TRConfigHistory::SetMaxWords(int n) { AppProfile().WriteInteger(kCommon, u"MaxHistory", n); }

// --- folders ----------------------------------------------------------------

void TRConfigPath::Load() {
    QnProfile& p = AppProfile();
    DictionaryPath = p.GetDictionaryPath(true);
    // With nothing stored, the link folder now in use is shown.
    FileLinkPath = p.ReadString(kCommon, u"FileLinkPath", GlobalLinkFolder().c_str());
    WorkingPath = p.ReadPath(u"WorkingPath", u"");
}

void TRConfigPath::Save() const {
    QnProfile& p = AppProfile();
    SetGlobalLinkFolder(FileLinkPath.c_str());
    p.WriteString(kCommon, u"FileLinkPath", FileLinkPath.c_str());
    p.WritePath(u"DictionaryPath", DictionaryPath.c_str());
    p.WritePath(u"WorkingPath", WorkingPath.c_str());
}

// --- advanced ---------------------------------------------------------------

int TRConfigAdvanced::ItemOfCode(int code) { return code == 1201 ? 2 : code == 65001 ? 1 : 0; }

// Undoes ItemOfCode for the codes 0, 65001 and 1201. Any other code is not kept: a stored 932
// selects item 0, which comes back as 0.
int TRConfigAdvanced::CodeOfItem(int item) { return item == 2 ? 1201 : item == 1 ? 65001 : 0; }

void TRConfigAdvanced::Load() {
    TextFileBOM = ReadFlag(kCommon, u"TextFileBOM", true);
    TextFileCode = AppProfile().ReadInteger(kCommon, u"TextFileCode", 0);
    OleFull = ReadFlag(kCommon, u"OleFull", false);
}

void TRConfigAdvanced::Save() const {
    WriteFlag(kCommon, u"TextFileBOM", TextFileBOM);
    AppProfile().WriteInteger(kCommon, u"TextFileCode", TextFileCode);
    WriteFlag(kCommon, u"OleFull", OleFull);
}

// --- word editing -----------------------------------------------------------

TJEditSettings& JEditSettings() {
    // Created at the first call and shared from then on; callers change the one object through the
    // reference.
    static TJEditSettings settings;
    return settings;
}

void TJEditSettings::Load() {
    QnProfile& p = AppProfile();
    KeywordVisible = p.ReadInteger(u"JEdit", u"KeywordVisible", KeywordVisible);
    PronVisible = p.ReadInteger(u"JEdit", u"PronVisible", PronVisible);
    WantTabs = p.ReadInteger(u"JEdit", u"WantTabs", WantTabs);
    WantReturns = p.ReadInteger(u"JEdit", u"WantReturns", WantReturns);
    InitCaretPos = p.ReadInteger(u"JEdit", u"InitCaretPos", InitCaretPos);
}

void TJEditSettings::Save() const {
    QnProfile& p = AppProfile();
    p.WriteInteger(u"JEdit", u"KeywordVisible", KeywordVisible);
    p.WriteInteger(u"JEdit", u"PronVisible", PronVisible);
    p.WriteInteger(u"JEdit", u"WantTabs", WantTabs);
    p.WriteInteger(u"JEdit", u"WantReturns", WantReturns);
    p.WriteInteger(u"JEdit", u"InitCaretPos", InitCaretPos);
}

void TRConfigJEdit::Load() {
    TJEditSettings& s = JEditSettings();
    // The shared object is reread first and the page's flags are taken from it; it also holds
    // InitCaretPos, which the page does not show.
    s.Load();
    KeywordVisible = s.KeywordVisible != 0;
    PronVisible = s.PronVisible != 0;
    WantTabs = s.WantTabs != 0;
    WantReturns = s.WantReturns != 0;
    ImeTranslation = (IMECtrl & 0x01) != 0;
    ImeExample = (IMECtrl & 0x02) != 0;
}

void TRConfigJEdit::Save() const {
    // Only the four shown switches are replaced, so s.Save writes InitCaretPos as it is in memory.
    TJEditSettings& s = JEditSettings();
    s.KeywordVisible = KeywordVisible ? 1 : 0;
    s.PronVisible = PronVisible ? 1 : 0;
    s.WantTabs = WantTabs ? 1 : 0;
    s.WantReturns = WantReturns ? 1 : 0;
    s.Save();
    // Both bits are set before the single SaveInputFlags call.
    AppProfile().SetInputFlags(0x01, 2, ImeTranslation);
    AppProfile().SetInputFlags(0x02, 2, ImeExample);
    SaveInputFlags();
}
