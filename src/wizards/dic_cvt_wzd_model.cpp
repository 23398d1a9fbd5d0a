/*
 * Turns a source dictionary into a native one across a series of wizard pages. SetFileName derives
 * the destination, CheckDestination settles whether to write it or keep the existing file, and
 * GetNextPage routes by that choice and by the dictionary type. On the code-table pages
 * GetSampleText reads raw bytes through SrcDic and decodes them with the converter's shared
 * settings. DoConvert runs Convert and then ReplaceSourceFile, which hand the finished scratch
 * file over in Replacement. Sample reading pumps events, so Reading and Abort guard SrcDic against
 * calls that arrive in the middle of the loop.
 */
#include "wizards/dic_cvt_wzd_model.h"

#include "conversion/conversion_target.h"
#include "conversion/file_types.h"
#include "conversion/uty_convert.h"
#include "dictionary/qarn.h"
#include "foundation/error_messages.h"
#include "foundation/logs.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "langproc/cconv_table_man.h"

const WzdPageEntry TDicCvtWzdModel::kPageTable[] = {{0, 0x2130}, {2, 0x118}, {3, 0x118}, {4, 0x118},
                                                     {5, 0x118},  {-1, 0}};

namespace {

// A source of this type passes through pages 1 to 5; other types go from page 0 straight to 6.
constexpr int kTypeByteTexts = 18;
constexpr uint32_t kMsgNoDestination = 0x10000183;
constexpr uint32_t kMsgSameFile = 0x10000184;
constexpr uint32_t kMsgExistingNative = 0x10000185;
constexpr uint32_t kMsgExistingOther = 0x10000186;
constexpr uint32_t kMsgReplaceFailed = 0x10000188;
constexpr uint32_t kMsgNoObject = 0x100000D1;
constexpr int kErrCreate = 14;

void Trace(const char* module, const char* function, int line) {
    TraceLogPrintf("%s:%s:%d\n", module, function, line);
}
constexpr const char* kModule = "dicCvtWzd\\DicCvtWzdModel";

// The converter settings' slot of an item, -1 for another item.
int TableSlot(int item) {
    // The slot order is also that of the byte texts in ReadSamples and of the samples array in
    // GetSampleText, so the three must change together. Example: item 5 (translation) gives slot
    // 2, which is raw[2] and SampleTrans.
    switch (item) {
        case TDicCvtWzdModel::kItemWord: return 0;
        case TDicCvtWzdModel::kItemPron: return 1;
        case TDicCvtWzdModel::kItemTrans: return 2;
        case TDicCvtWzdModel::kItemExample: return 3;
        default: return -1;
    }
}

// The separator goes in front of a text, so "a" and "b" give "a\r\nb" with no line break at the
// end. Empty texts at the start leave the sample empty.
void AppendSample(std::string& sample, const std::string& text) {
    if (!sample.empty()) sample += "\r\n";
    sample += text;
}

}  // namespace

TDicCvtWzdModel::TDicCvtWzdModel(WzdHost* host) : TWzdBaseModel(host, kPageTable) {
    TUtyConvertBase::LoadSettings();
}

TDicCvtWzdModel::~TDicCvtWzdModel() = default;

// InPlace has to be set before this call, since it decides the destination. Otherwise the last
// extension is cut and "U.dic" added: "old.v1.dic" becomes "old.v1U.dic" in the source's folder. A
// null source counts as an empty name.
void TDicCvtWzdModel::SetFileName(const char16_t* source) {
    SrcFileName = source ? source : u"";
    if (InPlace) {
        DstFileName = SrcFileName;
        return;
    }
    const char16_t* name = GetFileNamePtr(SrcFileName.c_str());
    std::u16string base(name ? name : u"");
    const size_t dot = base.rfind(u'.');
    if (dot != std::u16string::npos) base.resize(dot);
    DstFileName = GetFolderPart(SrcFileName.c_str());
    DstFileName.tnstrAppend(base.c_str());
    DstFileName.tnstrAppend(u"U.dic");
}

int TDicCvtWzdModel::GetDicType() {
    // -1 means not determined yet. A lookup that itself yields -1 is therefore repeated on the
    // next call, while another result is kept.
    if (DicType == -1) DicType = GetDicFileType(SrcFileName.c_str());
    return DicType;
}

__tnstrW TDicCvtWzdModel::GetCCTable(int item) const {
    const int slot = TableSlot(item);
    if (slot < 0) {
        Trace(kModule, "TDicCvtWzdModel::GetCCTable", 227);
        return __tnstrW();
    }
    return TUtyConvertBase::Settings().tables[slot];
}

void TDicCvtWzdModel::SetCCTable(int item, const char16_t* file) {
    const int slot = TableSlot(item);
    if (slot < 0) {
        Trace(kModule, "TDicCvtWzdModel::SetCCTable", 248);
        return;
    }
    // Samples are stored as undecoded bytes, so a new table shows its effect at the next
    // GetSampleText without reading the source again.
    TUtyConvertBase::Settings().tables[slot] = file ? file : u"";
}

// Collects up to 10 headwords, 10 translations, 5 pronunciations and 5 examples. Empty texts do
// not count, except for headwords, where each entry does.
void TDicCvtWzdModel::ReadSamples() {
    if (WaitCursor) WaitCursor(true);
    int words = 0, trans = 0, prons = 0, examples = 0;
    __tnstrW word;
    Japa japa;
    for (;;) {
        if (PumpMessages) PumpMessages();
        // The events may have closed the source (Cancel, a page change).
        if (Abort || !SrcDic) break;
        if (SrcDic->ReadNext(word, japa) != 0) break;
        // Without byte texts there is nothing to show for a code table, so reading ends here.
        const std::string* raw = SrcDic->LastByteTexts();
        if (!raw) break;
        // raw: [0] headword, [1] pronunciation, [2] translation, [3] example.
        if (words < 10) AppendSample(SampleWords, raw[0]), ++words;
        if (!raw[2].empty() && trans < 10) AppendSample(SampleTrans, raw[2]), ++trans;
        if (!raw[1].empty() && prons < 5) AppendSample(SamplePron, raw[1]), ++prons;
        if (!raw[3].empty() && examples < 5) AppendSample(SampleExamples, raw[3]), ++examples;
        japa.Clear();
        // These limits lie at or below the caps above. If every entry has all four texts, the loop
        // ends after the tenth with 10, 10, 5 and 5 samples. A source without examples never meets
        // the condition and is read until its end or an abort.
        if (words >= 10 && trans >= 5 && prons >= 4 && examples >= 4) break;
    }
    if (WaitCursor) WaitCursor(false);
    CloseSource();
}

__tnstrW TDicCvtWzdModel::GetSampleText(int item) {
    const int slot = TableSlot(item);
    if (slot < 0) {
        Trace(kModule, "TDicCvtWzdModel::GetSampleText", 382);
        return __tnstrW(u"Sample");
    }
    // A request that arrives through PumpMessages during a read skips this block and decodes what
    // has been gathered so far. An empty SampleWords marks the samples as unread, so after an
    // aborted read the partial samples stay in use.
    if (!Reading) {
        Abort = false;
        Reading = true;
        if (SampleWords.empty() && OpenSource()) ReadSamples();
        Reading = false;
    }
    const std::string* samples[4] = {&SampleWords, &SamplePron, &SampleTrans, &SampleExamples};
    __tnstrW text = DecodeSample(samples[slot]->c_str(), GetCCTable(item).c_str());
    if (text.IsEmpty()) text = u"Sample";
    return text;
}

// Does nothing when the source is already open. After a failure SrcDic is null again, which the
// other methods take as closed.
bool TDicCvtWzdModel::OpenSource() {
    if (SrcDic) return true;
    SrcDic.reset(CreateFormatDictionary(GetDicType()));
    if (!SrcDic) return false;
    if (SrcDic->Prepare(SrcFileName.c_str(), kDicModeRead) != 0 || SrcDic->Open(SrcFileName.c_str(), kDicModeRead) != 0) {
        // The error code lives in the dictionary object, so the message is built before the reset.
        Inform(FormatErrorMessage(SrcDic->GetErrorCode(), SrcFileName.c_str()).c_str());
        SrcDic.reset();
        return false;
    }
    return true;
}

void TDicCvtWzdModel::CloseSource() {
    if (!SrcDic) return;
    SrcDic.reset();
    // A null SrcDic alone would not stop a sample loop further up the stack if the source were
    // reopened before control returns to it, as Convert does. Abort still ends that loop.
    Abort = true;
}

bool TDicCvtWzdModel::SameFile() const { return IsSameFile(SrcFileName.c_str(), DstFileName.c_str()); }

bool TDicCvtWzdModel::Convert() {
    tnstrW_vec files;
    files.Add(SrcFileName.c_str());
    TUtyConvertBase::LoadSettings();
    const ConvertSettings& settings = TUtyConvertBase::Settings();
    ConvertParam param;
    for (int i = 0; i < 4; ++i) param.tables[i] = settings.tables[i];
    param.merge_mode = 4;
    param.source_format = GetDicType();
    param.target_format = kFormatQarn;
    // Closing first makes the run start with a freshly opened source, not at the position where
    // sample reading stood.
    CloseSource();
    // A result of an earlier run that was never put in place is dropped before a new one starts.
    Replacement.reset();
    if (!OpenSource()) {
        ErrorBox(kMsgNoObject);
        return false;
    }
    // The new dictionary is written beside the destination (in place,
    // beside the source) and takes its place in ReplaceSourceFile.
    auto replacement = std::make_unique<FileReplacement>();
    // In place the source is open here for reading (so it is not held
    // with a lock), and a read-only source is replaced as well.
    const bool same = SameFile();
    if (int e = replacement->Prepare(PathToNative(DstFileName.c_str()), !same, same)) {
        SrcDic.reset();
        ShowErrorMessage(GetWindowHandle(), e, DstFileName.c_str(), nullptr);
        return false;
    }
    const __tnstrW target = PathFromNative(replacement->write_path().c_str());
    // The scratch file gets its contents before the dictionary object below opens it under the
    // same path.
    if (FillNativeScratch(*replacement, false, 0) != 0) {
        SrcDic.reset();
        ShowErrorMessage(GetWindowHandle(), kErrCreate, DstFileName.c_str(), nullptr);
        return false;
    }
    std::unique_ptr<Dictionary> dst(CreateFormatDictionary(kFormatQarn));
    if (!dst) {
        Trace(kModule, "TDicCvtWzdModel::Convert", 505);
        ErrorBox(kMsgNoObject);
        return false;
    }
    if (dst->Open(target.c_str(), 3) != 0) {
        ShowErrorMessage(GetWindowHandle(), dst->GetErrorCode(), DstFileName.c_str(), nullptr);
        return false;
    }
    TUtyConvert run(GetWindowHandle());
    bool ok = run.Run(&files, target.c_str(), param, SrcDic.get(), dst.get(), false);
    // A source that breaks off is named with its own error.
    const int broke = !ok && SrcDic ? SrcDic->GetErrorCode() : 0;
    SrcDic.reset();
    // Close also runs after a failed conversion, and its own failure fails the whole run. In that
    // case broke is still 0, so the message names the destination and not the source.
    if (dst->Close() != 0) ok = false;
    dst.reset();
    if (!ok) {
        ShowErrorMessage(GetWindowHandle(), broke ? broke : kDicErrRead, broke ? SrcFileName.c_str() : DstFileName.c_str(),
                         nullptr);
        return false;  // the scratch file goes with `replacement`
    }
    // Handed over after the dictionary is closed and the run has succeeded, so a filled
    // Replacement means a complete file.
    Replacement = std::move(replacement);
    return true;
}

bool TDicCvtWzdModel::ReplaceSourceFile() {
    // Taking it out of the member makes this a one-time step: a second call without a new Convert
    // returns false.
    std::unique_ptr<FileReplacement> replacement = std::move(Replacement);
    if (!replacement) return false;
    // One rename: the destination (in place, the source) is either still
    // the old file or already the new one, never missing. A read-only
    // source is replaced as well (the folder's permission decides).
    if (int e = replacement->Commit()) {
        replacement->Abandon();
        if (SameFile()) Inform(kMsgReplaceFailed);
        else ShowErrorMessage(GetWindowHandle(), e, DstFileName.c_str(), nullptr);
        return false;
    }
    return true;
}

bool TDicCvtWzdModel::DoConvert() {
    // With UseExisting neither step runs and the result is success. Finish mode is set after a
    // failure too, while Converted is set just on success.
    const bool ok = UseExisting || (Convert() && ReplaceSourceFile());
    if (ok) Converted = true;
    SetFinishMode(true);
    return ok;
}

// Type 18 goes 0, 1, 2, 3, 4, 5, 6, 8; other types go 0, 6, 8; with UseExisting the path is 0, 7,
// 8. CheckDestination must have set UseExisting before page 0 is left.
int TDicCvtWzdModel::GetNextPage() {
    switch (CurPage) {
        case 0: return UseExisting ? 7 : GetDicType() == kTypeByteTexts ? 1 : 6;
        case 1: return 2;
        case 2: return 3;
        case 3: return 4;
        case 4: return 5;
        case 5: return 6;
        case 6:
        case 7: return 8;
        default: return -1;
    }
}

int TDicCvtWzdModel::GetBackPage() {
    switch (CurPage) {
        case 2:
        case 3:
        case 4:
        case 5: return CurPage - 1;
        // Mirrors the choice made on page 0, so Back does not enter code-table pages that were
        // passed over.
        case 6: return GetDicType() == kTypeByteTexts ? 5 : 0;
        case 1:
        case 7: return 0;
        default: return -1;
    }
}

// Skipping leaves the remaining code tables as they are and goes to the confirmation. PageChanged
// sets WZF_SKIP for the same range of pages, so both must change together.
int TDicCvtWzdModel::GetSkipPage() { return CurPage >= 2 && CurPage <= 5 ? 6 : -1; }

bool TDicCvtWzdModel::CheckDestination() {
    // Clears the answer of an earlier visit, since the user may have come back and named another
    // file.
    UseExisting = false;
    if (DstFileName.IsEmpty()) {
        Inform(kMsgNoDestination);
        return false;
    }
    if (SameFile()) return MsgBox(kMsgSameFile, kMbOkCancel | kMbIconQuestion) == kIdOk;
    if (!FileExists(DstFileName.c_str())) return true;
    Qarn* q = FindOrNewQarn(DstFileName.c_str());
    if (!q) return true;
    // A read-only open is the test for a native dictionary; a file that fails it gets a different
    // question.
    const bool opened = q->Open(DstFileName.c_str(), QarnBase::kReadOnly) == 0;
    bool go = true;
    if (!opened) {
        go = Confirm(kMsgExistingOther);
    } else {
        q->Close();
        const int answer = MsgBox(kMsgExistingNative, kMbYesNoCancel | kMbIconQuestion);
        // Yes replaces the file, No keeps it and skips the conversion, and Cancel stays on the
        // page.
        if (answer == kIdNo) UseExisting = true;
        go = answer == kIdYes || answer == kIdNo;
    }
    // Both outcomes of the open reach this line, which gives back the reference from
    // FindOrNewQarn.
    q->Release();
    return go;
}

bool TDicCvtWzdModel::CanNext(int) {
    if (CurPage == 0) return CheckDestination();
    // Stops a sample read that is still running before the conversion takes over the source.
    if (CurPage == 6) Abort = true;
    return true;
}

void TDicCvtWzdModel::PageChanged() { SetFlag(WZF_SKIP, CurPage >= 2 && CurPage <= 5); }

bool TDicCvtWzdModel::CanCancel() {
    // The read loop is still on the stack and uses this object, so the wizard must not close
    // beneath it. This request merely stops the loop; a later one is accepted.
    if (Reading) {
        Abort = true;
        return false;
    }
    return true;
}
