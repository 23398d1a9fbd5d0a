// DicLangProc: what the dictionary engine needs of a language processor,
// so that the engine does not depend on the processors themselves: a
// reference held while a search uses the processor, and the folding of
// texts through its search table (language normalisation of full-text
// searches). The processors (TLangProc) implement it; a dictionary gets its
// processor through the hooks of IndexData::SetLangProcHooks.
//
// Ownership: references are counted by the processors' registry; a holder
// gives each one back with Release.
// Threads: folding may run on search workers while the GUI thread uses the
// processor, so implementations fold without shared mutable state.
#pragma once

class DicLangProc {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    // Folds the NUL-terminated `text` in place; the new terminating NUL, or
    // null (text unchanged) when there is no search table.
    virtual char16_t* NormalizeForSearch(char16_t* text) = 0;

protected:
    ~DicLangProc() = default;
};
