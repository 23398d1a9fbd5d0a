#include "conversion/ui/conversion_commands.h"

#include <QComboBox>

#include "conversion/ep_convert.h"
#include "conversion/file_types.h"
#include "conversion/native_engine.h"
#include "conversion/ui/convert_config_dialog.h"
#include "foundation/error_messages.h"
#include "foundation/ui/window_helpers.h"
#include "langproc/langproc.h"
#include "langproc/langproc_man.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "settings/string_lists.h"

namespace {

TAdvancedConvertSettings& AdvancedSettings() {
    static TAdvancedConvertSettings advanced;
    return advanced;
}

void SplitSources(const QString& text, tnstrW_vec& out) {
    for (const QString& part : text.split(u'|'))
        if (!part.trimmed().isEmpty()) out.Add(part.trimmed().toStdU16String().c_str());
}

// A book into the destination the dialog tried: the driver's subbook
// choice of the advanced button and the "EPWING" settings ("Option",
// "Table") as its dialogs stored them, the words keyed by the group's
// processor when a group gives one. ConvertEPWing writes the destination
// beside itself, shows its progress and every error. Nonzero when the
// destination was written (a Cancel keeps what was converted).
int ConvertBook(QWidget* owner, TConvertConfigDialog& dialog, const char16_t* langProc) {
    __tnstrW book, target;
    if (!GetComboDicName(dialog.cbFile1, book, true) || !GetComboDicName(dialog.cbFile2, target, false)) return 0;
    LoadEPWingSettings();
    TLangProc* proc = langProc && *langProc ? LangProcMan().GetByName(langProc) : nullptr;
    int error = 0;
    bool created = false;
    const int converted = ConvertEPWing(owner, book.c_str(), target.c_str(), &error, &created, proc);
    if (proc) ReleaseLangProc(proc);
    return converted;
}

// Runs the dialog; on OK converts every source into the destination the
// dialog opened, which is written beside itself and put in its place only
// when every source was converted. Nonzero when the destination was
// written.
int RunDialog(QWidget* owner, TConvertConfigDialog& dialog, DicPair& pair, TConvertOptions& options,
              const char16_t* langProc) {
    dialog.SetOptions(&options);
    if (dialog.exec() != QDialog::Accepted) return 0;
    ConvertSettings& settings = TUtyConvertBase::Settings();
    settings.merge_mode = options.MergeMode;
    settings.trs_items = *options.ItemMask;
    {
        std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"Convert"));
        settings.Write(key.get(), true);
    }
    if (options.SourceFormat == kTypeEpwing) return ConvertBook(owner, dialog, langProc);
    if (!pair.side[0] || !pair.side[1] || !pair.target_file) return 0;

    tnstrW_vec sources;
    SplitSources(dialog.cbFile1->currentText(), sources);
    __tnstrW target;
    GetComboDicName(dialog.cbFile2, target, false);
    ConvertParam param;
    for (int i = 0; i < 4; ++i) param.tables[i] = settings.tables[i];
    param.merge_mode = settings.merge_mode;
    param.source_format = options.SourceFormat;
    param.target_format = options.DestinationFormat;
    pair.side[1]->options = (pair.side[1]->options & ~0x7Fu) | static_cast<uint32_t>(settings.trs_items & 0x7F);

    WaitCursor(true);
    bool ok = true;
    int error = 0;
    TUtyConvert run(owner);
    for (int i = 0; ok && i < sources.Count(); ++i) {
        if (i > 0) {
            pair.side[0].reset(CreateFormatDictionary(options.SourceFormat));
            if (!pair.side[0] || pair.side[0]->Prepare(sources.Text(i), kDicModeRead) != 0 ||
                pair.side[0]->Open(sources.Text(i), kDicModeRead) != 0) {
                const int failed = pair.side[0] ? pair.side[0]->GetErrorCode() : 28;
                error = failed ? failed : 5;
                WaitCursor(false);
                ShowErrorMessage(owner, error, sources.Text(i), nullptr);
                WaitCursor(true);
                ok = false;
                break;
            }
        }
        ok = run.Run(&sources, target.c_str(), param, pair.side[0].get(), pair.side[1].get(), false);
        // A source that breaks off is named with its own error.
        if (!ok && pair.side[0] && pair.side[0]->GetErrorCode() != 0) {
            error = pair.side[0]->GetErrorCode();
            WaitCursor(false);
            ShowErrorMessage(owner, error, sources.Text(i), nullptr);
            WaitCursor(true);
        }
    }
    const int written = pair.side[1]->GetErrorCode();
    if (pair.side[1]->Close() != 0) ok = false;
    pair.side[1].reset();
    const int committed = ok ? pair.target_file->Commit() : 0;
    pair.Reset();  // an uncommitted scratch file goes: the destination is as it was
    WaitCursor(false);
    if (!ok || committed != 0) {
        // A source's failure was shown already.
        if (error == 0) ShowErrorMessage(owner, committed ? committed : written ? written : 5, target.c_str(), nullptr);
        return 0;
    }
    if (dialog.OptimizeRequested() && !CheckAndOptimize(target.c_str()))
        ShowErrorMessage(owner, 5, target.c_str(), nullptr);
    return 1;
}

}  // namespace

bool CheckAndOptimize(const char16_t* path) {
    int error = 0;
    std::unique_ptr<NativeDicFile> dic(OpenNativeDic(path, kNativeUpdate, 0, &error));
    if (!dic) return false;
    bool ok = DicCheckLinks(dic.get(), nullptr, true) >= 0 || DicCheckLinks(dic.get(), nullptr, false) >= 0;
    if (ok) {
        DicRepairRecord record;
        record.function = [](DicRepairRecord*, int) { return 0; };
        ok = DicRepairBlocks(dic.get(), &record) >= 0 && record.lost == 0;
    }
    if (dic->Close() != 0) ok = false;
    return ok;
}

namespace {

// The record of one dialog over the converter's settings and histories.
TConvertOptions MakeOptions(HistoryGroupArray* sources, HistoryGroupArray* targets, int sourceFormat,
                            int targetFormat) {
    ConvertSettings& settings = TUtyConvertBase::Settings();
    TConvertOptions options;
    options.SourceHistory = sources;
    options.DestinationHistory = targets;
    options.SourceFormat = sourceFormat;
    options.DestinationFormat = targetFormat;
    options.MergeMode = settings.merge_mode;
    options.Advanced = &AdvancedSettings();
    options.ItemMask = &settings.trs_items;
    return options;
}

}  // namespace

int UtyConvertDictionary(QWidget* owner, const char16_t* source) {
    TUtyConvertBase::LoadSettings();
    ConvertSettings& settings = TUtyConvertBase::Settings();
    HistoryGroupArray fixedSource(5);
    if (source) fixedSource.Add(source);
    TConvertOptions options = MakeOptions(source ? &fixedSource : &settings.history1, &settings.history2,
                                          source ? GetDicFileType(source) : 0, 1);
    DicPair pair;
    TConvertConfigDialog dialog(owner, &pair);
    if (source) dialog.DisableSourceSide();
    const int changed = RunDialog(owner, dialog, pair, options, nullptr);
    // A fixed source goes into the shared history as well.
    if (source) settings.history1.Add(source);
    return changed;
}

int UtyMergeDictionary(QWidget* owner, int, const char16_t* target, void*, __tnstrW* targetOut,
                       const char16_t* langProc) {
    TUtyConvertBase::LoadSettings();
    HistoryGroupArray fixedTarget(5);
    if (target) fixedTarget.Add(target);
    TConvertOptions options = MakeOptions(&TUtyConvertBase::Settings().history1, &fixedTarget, 0, 0);
    DicPair pair;
    TMergeConfigDialog dialog(owner, &pair);
    const int changed = RunDialog(owner, dialog, pair, options, langProc);
    if (changed && targetOut && target) *targetOut = target;
    return changed;
}

int TConversionUtilities::Merge(QWidget* owner, int index, const char16_t* file, const char16_t* langProc) {
    return UtyMergeDictionary(owner, index, file, nullptr, nullptr, langProc);
}

int TConversionUtilities::Extract(QWidget* owner, const char16_t* file) { return UtyConvertDictionary(owner, file); }

void InstallConversionCommands() {
    static TConversionUtilities utilities;
    SetDicUtilities(&utilities);
}
