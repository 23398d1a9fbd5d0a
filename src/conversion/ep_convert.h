// Conversion of chosen subbooks of an EPWING or EB book into a native
// dictionary. The driver walks each subbook's index (MakeEPWingIndex) and
// calls back for every headword; CleanEPWingHeadword turns the headword
// into the parts the options ask for, and TEPConvert writes each part as
// an entry whose object is a reference into the book (JLEPWing: subbook,
// position), and in text mode (option 0x40000000) also the book's text as
// the entry's translation.
//
// Settings: key "EPWING", values "Option" (71 when never set) and "Table".
//
// The conversion shows its progress through EPConvertProgress (the
// application's dialog, installed with SetEPConvertProgressMaker); without
// one it runs unseen and cannot be cancelled. Messages go through the
// foundation's message box seam.
//
// Ownership: one TEPConvert at a time, alive during ConvertEPWing; it owns
// the open target and the scratch dictionary of the text mode (a file made
// with mkstemp in the private temporary folder, deleted at the end);
// ConvertEPWing owns the scratch file the target is written into.
// Threads: GUI thread (the driver's); the progress pumps events.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "foundation/strings.h"
#include "yovu.h"

class DicLangProc;
class Qarn;

inline constexpr int32_t kEPOptionDefault = 71;
inline constexpr int32_t kEPOptionTextMode = 0x40000000;

// A part of a headword (8-bit text in the ANSI code page): false stops.
using EPHeadwordSink = bool (*)(const char* part, int32_t position, uint8_t* stop, intptr_t value);
// Splits and cleans one headword by the option bits and hands each part to
// `sink`; 0 when the sink refused one, else 1. Never reads or writes
// outside the headword and its own buffers.
int CleanEPWingHeadword(const char* headword, int32_t options, int32_t position, uint8_t* stop, EPHeadwordSink sink,
                        intptr_t value);

class EPConvertProgress {
public:
    virtual ~EPConvertProgress() = default;
    virtual void SetTitle(const char16_t* title) = 0;
    virtual void SetPosition(int percent) = 0;
    // Processes pending events; true when the user asked to stop.
    virtual bool Pump() = 0;
    virtual bool Cancelled() const = 0;
    virtual bool ShowsWords() const { return false; }
    virtual void ShowWord(const char16_t*) {}
    // The records written so far.
    virtual void SetCount(int) {}
    // Step mode: shows a part and waits; false when the user cancelled.
    virtual bool StepMode() const { return false; }
    virtual bool WaitStep(const char16_t*) { return true; }
    // The summary at the end: records written, added, updated, skipped.
    virtual void Finish(int records, int added, int updated, int skipped) {}
};
using EPConvertProgressMaker = std::unique_ptr<EPConvertProgress> (*)(void* owner);
void SetEPConvertProgressMaker(EPConvertProgressMaker maker);

class TEPConvert {
public:
    explicit TEPConvert(DicLangProc* lang_proc);
    ~TEPConvert();
    TEPConvert(const TEPConvert&) = delete;
    TEPConvert& operator=(const TEPConvert&) = delete;

    // Converts the book into `dictionary`, a native dictionary that no one
    // else reads while the run writes it (its writes wait in memory). 0
    // when the dictionary could not be opened or the text mode cannot run;
    // else 1, with `error` set when the book could not be read whole or a
    // write failed (the run stopped there). Every error is shown.
    int Run(void* owner, const char16_t* book, const char16_t* dictionary, int* error);
    // The name errors give for the dictionary (the file that a scratch
    // file replaces); the dictionary's own path when none is given.
    void ShowAs(const char16_t* name) { shown_name_ = name ? name : u""; }

    int added() const { return added_; }
    int updated() const { return updated_; }
    int skipped() const { return skipped_; }
    int records() const { return records_; }

    // Driver call-backs.
    static uint8_t BeginDocument(const char16_t* title, int32_t subbook, intptr_t self);
    static int32_t OnIndexWord(EBSearchInfo* state, const char* headword, int32_t position, uint8_t* stop,
                               int32_t options, intptr_t self);
    static bool AddHeadword(const char* part, int32_t position, uint8_t* stop, intptr_t self);

private:
    bool MakeScratch();
    bool ReadBookText(int32_t position, __tnstrW& text);
    bool Write(const char16_t* headword, const __tnstrW* text, int32_t position, bool* refused);
    bool CheckProgress(uint8_t* stop);

    DicLangProc* lang_proc_;
    std::u16string shown_name_;
    Qarn* target_ = nullptr;
    Qarn* scratch_ = nullptr;
    std::u16string scratch_name_;
    std::unique_ptr<EPConvertProgress> progress_;
    uint16_t subbook_ = 0;
    int error_ = 0;
    bool text_mode_ = false;
    int last_progress_ = -1;
    int added_ = 0, updated_ = 0, skipped_ = 0, records_ = 0;
    // Progress checks: every kStep records, shown after kInterval ms;
    // time mode once showing took long.
    bool time_mode_ = false;
    int64_t shown_at_ = 0;
};

// Converts the chosen subbooks (the bridge's selection) of the book into
// the dictionary; 1 converted, 0 not (`error` holds the engine's number;
// every error has been shown, and the user's No to replacing a dictionary
// leaves it 0). `created` tells whether the dictionary file was made anew.
//
// The dictionary is written beside itself (FileReplacement): a new one, or
// a copy of the one there that the book's entries join, put in its place
// once the conversion ended or the user cancelled it (what was converted
// until then is kept). A book that cannot be read whole, a failed write or
// a failed replacement leaves an existing dictionary byte for byte as it
// was and no new file.
int ConvertEPWing(void* owner, const char16_t* book, const char16_t* dictionary, int* error, bool* created,
                  DicLangProc* lang_proc);

// Reads "Option" and "Table" of the key "EPWING" into the bridge's block,
// and stores them back.
void LoadEPWingSettings();
void SaveEPWingSettings();
