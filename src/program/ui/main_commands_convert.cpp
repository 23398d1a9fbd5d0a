/*
 * Classifies a dropped file, converts a text dictionary into a native one, and opens or checks
 * native dictionaries for the main window's commands. Conversion goes through the converter's
 * Dictionary objects, which the format factory makes from a type number. The checks use the
 * engine's own file object instead, and gather what they print into one string through
 * CollectingHooks. Callers get plain results: a kind, a flag, an error number or an owning
 * pointer.
 */
#include "program/ui/main_commands_convert.h"

#include "conversion/file_types.h"
#include "conversion/format_dictionary.h"
#include "conversion/native_engine.h"
#include "conversion/uty_convert.h"
#include "foundation/file_io.h"
#include "foundation/path_utils.h"

namespace {

// Collects what a check prints.
class CollectingHooks : public DicCheckHooks {
public:
    void Print(const char* text) override {
        if (!text) return;
        // Puts each message on its own line: "a" then "b" gives "a\nb", while "a\n" then "b" gains
        // no blank line.
        if (!out.empty() && out.back() != '\n') out += '\n';
        out += text;
    }
    std::string out;
};

}  // namespace

void FormatDicCloser::operator()(Dictionary* dictionary) const {
    if (!dictionary) return;
    dictionary->Close();
    delete dictionary;
}

int DroppedFileKind(const char16_t* path) {
    const int type = GetDicFileType(path);
    switch (type) {
        // Every text format of the converter is a text dictionary to take in.
        case kFormatKelm12:
        case kFormatCsv:
        case kFormatExtText:
        case kFormatFeng:
        case kFormatTsv:
        case kFormatXml:
        case kFormatExtText2: return kDroppedTextDictionary;
        default: return type;
    }
}

bool ConvertTextDictionary(const char16_t* source, const char16_t* target) {
    std::unique_ptr<Dictionary> from(CreateFormatDictionary(GetDicFileType(source)));
    std::unique_ptr<Dictionary> to(CreateFormatDictionary(kFormatQarn));
    if (!from || !to) return false;
    if (from->Open(source, kDicModeRead) != 0) return false;
    // The native format makes a missing file in append mode (it has no
    // create mode); an existing one takes the entries in.
    const bool existed = FileExists(target);
    // The source is closed by hand on this path, because a plain unique_ptr deletes it without
    // calling Close.
    if (to->Open(target, kDicModeAppend) != 0) {
        from->Close();
        return false;
    }
    TUtyConvert copy;
    const bool converted = copy.Run(nullptr, nullptr, ConvertParam(), from.get(), to.get(), false);
    from->Close();
    // A failing Close counts as a failed conversion, and the target is closed before it may be
    // removed below.
    const bool closed = to->Close() == 0;
    // A dictionary made for a conversion that failed is not left behind.
    if (!(converted && closed) && !existed) Fio().Remove(PathToNative(target));
    return converted && closed;
}

FormatDicPtr OpenNativeFormatDic(const char16_t* path, int mode, int* error) {
    FormatDicPtr dictionary(CreateFormatDictionary(kFormatQarn));
    if (!dictionary) {
        *error = -1;
        return nullptr;
    }
    *error = dictionary->Open(path, mode);
    if (*error != 0) {
        // release() bypasses FormatDicCloser, so a dictionary whose Open failed is deleted without
        // a Close.
        delete dictionary.release();
        return nullptr;
    }
    return dictionary;
}

bool RunDictionaryChecks(const char16_t* path, std::string* findings) {
    int error = 0;
    std::unique_ptr<NativeDicFile> dic(OpenNativeDic(path, kNativeRead, 0, &error));
    CollectingHooks hooks;
    bool sound = false;
    if (!dic) {
        hooks.Print(("open error " + std::to_string(error)).c_str());
    } else {
        const int links = DicCheckLinks(dic.get(), &hooks, false);
        // Runs even when the link check found problems, so the findings cover both checks.
        const int blocks = DicCheckBlocks(dic.get(), &hooks);
        sound = links == 0 && blocks == 0;
        dic->Close();
    }
    *findings = hooks.out;
    return sound;
}
