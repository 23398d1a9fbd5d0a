// TDicCvtWzdModel: the code-conversion wizard's decisions. It turns a
// dictionary of an older format generation into a native dictionary: for a
// source with 8-bit texts (kind 18) the user picks, item by item, the code
// table that decodes it while a sample read from the source shows the
// result; the chosen tables are the converter's own settings, so the run
// decodes with them.
//
// Page ids: 0 file names, 1 code-table notice, 2 to 5 the code tables of
// headword, translation, example and pronunciation, 6 confirmation, 7 use
// the existing destination, 8 finish (runs DoConvert).
//
// The new dictionary is written into a scratch file beside the destination
// (in place, the source) and renamed over it in one step only when the
// conversion ran whole (FileReplacement: ".<name>.<hex>.tmp", the old
// file's mode, owner and group); a failed conversion or rename removes the
// scratch file and leaves an existing destination (or the source) byte for
// byte as it was, so no dictionary is ever lost or left half-written.
//
// Samples are read at most once, on the GUI thread, yielding to the event
// loop (PumpMessages) before every entry; Reading keeps a nested request
// from starting a second read, and Abort stops the loop.
//
// Ownership: the dialog owns the model; the model owns the open source.
// Threads: GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "conversion/file_replacement.h"
#include "conversion/format_dictionary.h"
#include "wizards/wzd_base_model.h"

class TDicCvtWzdModel : public TWzdBaseModel {
public:
    static const WzdPageEntry kPageTable[];
    // The entry items of the code-base pages (word-list item numbers).
    enum : int { kItemWord = 2, kItemPron = 3, kItemTrans = 5, kItemExample = 6 };

    explicit TDicCvtWzdModel(WzdHost* host);
    ~TDicCvtWzdModel() override;

    void SetFileName(const char16_t* source);
    int GetDicType();

    // The item's table file of the converter's settings; other items: empty.
    __tnstrW GetCCTable(int item) const;
    void SetCCTable(int item, const char16_t* file);
    // The item's sample decoded with its table; "Sample" when empty.
    __tnstrW GetSampleText(int item);

    bool OpenSource();
    void CloseSource();
    // Writes the new dictionary into its scratch file (Replacement); false,
    // with the error shown and the scratch file gone, when it failed.
    bool Convert();
    // Puts the written dictionary in the destination's place.
    bool ReplaceSourceFile();
    bool DoConvert();

    int GetNextPage() override;
    int GetBackPage() override;
    int GetSkipPage() override;
    bool CanNext(int page) override;
    bool CanBack(int) override { return true; }
    void PageChanged() override;
    bool CanCancel() override;
    void Cancelled() override { Abort = true; }

    bool Converted = false;
    __tnstrW SrcFileName;
    bool InPlace = false;
    int DicType = -1;
    std::unique_ptr<Dictionary> SrcDic;
    bool UseExisting = false;
    std::string SampleWords, SampleTrans, SampleExamples, SamplePron;
    __tnstrW DstFileName;
    bool Abort = false;
    bool Reading = false;
    // The written dictionary between Convert and ReplaceSourceFile.
    std::unique_ptr<FileReplacement> Replacement;

    // Set by the dialog: lets the event loop run (sample reading) and
    // switches the wait cursor.
    std::function<void()> PumpMessages;
    std::function<void(bool)> WaitCursor;

private:
    bool CheckDestination();
    void ReadSamples();
    bool SameFile() const;
};
