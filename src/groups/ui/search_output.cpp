/*
 * Turns a search's output choice into a SrchOut sink, and keeps the template texts and names that
 * such a sink can use. MakeSearchOutput fills in mode, file and format, and for the template
 * format takes text and name from the template functions here. WriteTemplatePreview builds its own
 * sink instead and feeds it entries of the group that GroupSource yields, so SetActiveGroupSource
 * has to run before a preview can succeed. The colour dialog shares only the profile with the
 * rest.
 */
#include "groups/ui/search_output.h"

#include <memory>
#include <string>
#include <string_view>

#include <QColorDialog>

#include "dictionary/japa.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/seams.h"
#include "foundation/string_list.h"
#include "foundation/text_ifile.h"
#include "foundation/ui/dialog_exec.h"
#include "groups/multi_qarn.h"
#include "groups/srch_out.h"
#include "groups/srch_stat.h"
#include "settings/qn_profile.h"
#include "settings/string_lists.h"

namespace {

constexpr uint32_t kMsgTemplateNames = 0x1000006A;
constexpr char16_t kTemplateSection[] = u"Template";

// A function-local static is built on first use, so the seam below and SetActiveGroupSource reach
// the same object whatever the order of static initialisation.
ActiveGroupSource& GroupSource() {
    static ActiveGroupSource source;
    return source;
}

// Sink mode and converter kind of a target.
uint32_t ModeOf(int target) {
    switch (target) {
        case SearchOutputChoice::kClipboard: return SrchOutBase::kModeClipboard;
        case SearchOutputChoice::kFile: return SrchOutBase::kModeTextFile;
        case SearchOutputChoice::kPopupWindow: return SrchOutBase::kModeEdit;
        // Of the targets MakeSearchOutput lets through, only kBrowser gets here: a text file as
        // for kFile, with the open-after bit added.
        default: return SrchOutBase::kModeTextFile | SrchOutBase::kModeOpenAfter;
    }
}

}  // namespace

// The condition is true while no group source has been set.
QARN_SEAM("SetActiveGroupSource", [] { return !GroupSource(); });

bool MakeBrowserFile(bool history, __tnstrW& out) {
    if (!history) return MakeTempFileName(u"BW", u".htm", out);
    // Each prefix's names are tried until one can be made; the prefixes
    // end at 'Z', then any free name will do.
    char16_t prefix[4] = {u'B', u'W', 0, 0};
    // Zero ends the prefix after "BW"; the step then jumps to 'A', so at most 27 prefixes are
    // tried.
    for (char16_t letter = 0; letter <= u'Z'; letter = letter ? letter + 1 : u'A') {
        prefix[2] = letter;
        if (MakeTempFileName(prefix, u".htm", out)) return true;
    }
    return MakeTempFileName(u"BW", out);
}

SrchOut* MakeSearchOutput(const SearchOutputChoice& choice, bool history, TSearchSinkOwner* page) {
    if (choice.target <= SearchOutputChoice::kScreen || choice.target > SearchOutputChoice::kBrowser) return nullptr;
    // Held by unique_ptr until the release at the end, so the browser branch can return null
    // without leaking the sink.
    auto sink = std::make_unique<SrchOut>(page);
    sink->Mode = ModeOf(choice.target);
    if (choice.target == SearchOutputChoice::kFile) {
        if (HasFolderPart(choice.file.c_str())) {
            sink->FileName = choice.file;
        } else {
            const __tnstrW folder =
                history ? AppProfile().GetWorkingPath(true) : AppProfile().GetDictionaryPath(true);
            sink->FileName = CombinePath(folder.c_str(), choice.file.c_str());
        }
    } else if (choice.target == SearchOutputChoice::kBrowser) {
        if (!MakeBrowserFile(history, sink->FileName)) return nullptr;
    }
    sink->Kind = static_cast<uint32_t>(choice.format);
    if (choice.format == kUserTemplateFormat) {
        // If the template cannot be read, the text is empty and the sink is still returned.
        LoadTemplateText(choice.templateNumber, sink->TemplateText);
        sink->TemplateName = TemplateDisplayName(choice.templateNumber);
    }
    return sink.release();
}

__tnstrW TemplateFileName(int index, bool forWriting) {
    // Index 0 gives tpl01.htm and index 8 gives tpl09.htm.
    const int n = index + 1;
    const std::u16string name = u"tpl" + std::u16string(1, static_cast<char16_t>(u'0' + n / 10 % 10)) +
                                static_cast<char16_t>(u'0' + n % 10) + u".htm";
    return AppProfile().GetWorkingFile(name.c_str(), forWriting);
}

__tnstrW TemplateDisplayName(int index) {
    char16_t value[4] = {static_cast<char16_t>(u'0' + index % 10), 0};
    __tnstrW name = AppProfile().ReadString(kTemplateSection, value, u"");
    if (!name.IsEmpty()) return name;
    // An absent or empty profile value falls back to the tab-separated default names; an index
    // outside that list gives an empty name.
    tnstrW_vec defaults;
    LoadResTextList(defaults, kMsgTemplateNames, u"\t");
    return index >= 0 && index < defaults.Count() ? __tnstrW(defaults.Text(index)) : __tnstrW();
}

bool LoadTemplateText(int index, __tnstrW& text) {
    text.Clear();
    TIFile file;
    if (file.Open(TemplateFileName(index, false).c_str()) < 0) return false;
    std::u16string all, line;
    while (file.ReadLine(line) >= 0) {
        all += line;
        all += u'\n';
    }
    // ReadLine goes negative at the end of the file as well as on an error, so only ReadFailed
    // tells whether the collected text is complete. Partial text is dropped.
    const bool ok = !file.ReadFailed();
    file.Close();
    if (!ok) return false;
    text = __tnstrW(std::u16string_view(all));
    return true;
}

bool SaveTemplateText(int index, const char16_t* text) {
    std::u16string_view rest(text ? text : u"");
    // The last line's line feed ends it; it starts no further line.
    if (!rest.empty() && rest.back() == u'\n') rest.remove_suffix(1);
    tnstrW_vec lines;
    while (!rest.empty()) {
        const size_t end = rest.find(u'\n');
        std::u16string_view line = rest.substr(0, end);
        // Lines that end in CR LF lose the CR too, so both line endings save alike.
        if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
        lines.Add(__tnstrW(line).c_str());
        if (end == std::u16string_view::npos) break;
        rest.remove_prefix(end + 1);
        // A line feed still at the end here stands for an empty last line: "a\n\n" was cut to
        // "a\n" above and gives the lines "a" and "".
        if (rest.empty()) lines.Add(u"");
    }
    return SaveLinesToFile(lines, TemplateFileName(index, true).c_str());
}

void SetActiveGroupSource(ActiveGroupSource source) { GroupSource() = std::move(source); }

bool WriteTemplatePreview(const char16_t* templateText, const char16_t* file, int count) {
    MultiQarn* group = GroupSource() ? GroupSource()() : nullptr;
    if (!group) return false;
    // A walk of its own, so that a search running in the page goes on.
    std::unique_ptr<TMultiAllSearchParam> state(group->NewSearchParam());
    if (group->InitSearch(u"", kSearchEvery, nullptr, state.get()) < 0) return false;
    SrchOut sink(nullptr);
    sink.Mode = SrchOutBase::kModeTextFile;
    sink.Kind = kUserTemplateFormat;
    sink.FileName = file;
    sink.TemplateText = templateText ? templateText : u"";
    if (sink.Open(nullptr) < 0) return false;
    bool answer = true;
    // The count limits steps, not entries: a step that returns 0 uses one up and writes nothing. A
    // return of -2 ends the walk early and still counts as success.
    for (int step = 0; step < count; ++step) {
        __tnstrW word;
        Japa entry;
        const int r = group->NextSearchStep(&word, &entry, DicSet::All(), state.get());
        if (r == 0) continue;
        if (r == -2) break;
        if (r != 1) {
            answer = false;
            break;
        }
        if (!sink.Output(word.c_str(), entry, 0)) {
            // Leaves by break rather than return, so that the sink is closed on failure too.
            answer = false;
            break;
        }
    }
    sink.Close();
    return answer;
}

bool ChooseColorDialog(QWidget* owner, COLORREF& color) {
    char16_t name[] = u"CustomColorA";
    // Index of the final letter, 11, which both loops overwrite to run from 'A' to 'P'.
    const size_t letter = std::char_traits<char16_t>::length(name) - 1;
    for (int i = 0; i < 16; ++i) {
        name[letter] = static_cast<char16_t>(u'A' + i);
        const int value = AppProfile().ReadInteger(u"Common", name, 0);
        // Qt keeps the custom colours statically, not per dialog, so they are loaded before the
        // dialog is built and read back after it closes.
        QColorDialog::setCustomColor(i, ToQColor(static_cast<COLORREF>(value)));
    }
    QColorDialog dialog(ToQColor(color), owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    const bool ok = ExecDialog(&dialog) == QDialog::Accepted;
    for (int i = 0; i < 16; ++i) {
        name[letter] = static_cast<char16_t>(u'A' + i);
        AppProfile().WriteInteger(u"Common", name, static_cast<int>(FromQColor(QColorDialog::customColor(i))));
    }
    if (ok) color = FromQColor(dialog.selectedColor());
    return ok;
}
