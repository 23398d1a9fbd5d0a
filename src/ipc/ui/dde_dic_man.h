// QarnDdeDicMan: what one client of the inter-process interfaces has set
// up and found: the dictionary group it searches (borrowed from the main
// window or opened for itself), the dictionaries it addresses, its search
// mode and current hit, the output form of hits (it is a SrchOutBase that
// writes one entry into a string), its pop-up settings and results, and a
// text under spelling check. It implements the main window's DdeDicMan
// interface, so the WM_COPYDATA commands and the DDE items share one kind
// of state.
//
// Ownership: held by shared_ptr: the DDE service's list (one per
// conversation, and one for the request files), or the main window. A
// pop-up search run through the state holds one more reference for its
// duration, because the launcher pumps messages and a "Close" or a stop
// may drop the owner's meanwhile. Open modes 1 and 4 own the group.
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/japa.h"
#include "groups/dic_set.h"
#include "groups/srch_out_base.h"
#include "program/ui/main_services.h"

class MultiQarn;

class QarnDdeDicMan final : public DdeDicMan, public SrchOutBase, public std::enable_shared_from_this<QarnDdeDicMan> {
public:
    // Open modes.
    enum : int { kNoGroup = -1, kMainGroup = 0, kOwnFiles = 1, kSelectedGroup = 3, kOwnStoredGroup = 4 };
    static constexpr uint32_t kMainConversation = 0;
    static constexpr uint32_t kFileConversation = 0xFFFF0000u;

    explicit QarnDdeDicMan(uint32_t conversation);
    ~QarnDdeDicMan() override;

    // The group and how it was had; an owned group (modes 1 and 4) is
    // taken over. A group the state owned before is closed and deleted.
    void SetGroup(MultiQarn* group, int mode);
    // Modes 1 and 4: closes the group's dictionaries, keeping the object.
    void CloseGroup();
    MultiQarn* Group() const { return group_; }
    int OpenMode() const { return open_mode_; }
    // The group when it holds a dictionary.
    MultiQarn* UsableGroup() const;

    void SetSearchFlag(uint32_t bits, bool on) { search_mode_ = on ? search_mode_ | bits : search_mode_ & ~bits; }
    // One letter of the "Config" option string; false for a letter without
    // meaning here.
    bool SetConfig(int letter, int16_t value);
    // The hit formatted by the output format into `out` (unchanged when no
    // converter opens).
    void FormatHit(__tnstrW* out);
    // The hit's attribute byte with bit 0x20 from the bookmarks.
    uint8_t GetAttr();
    // Actions: 0 clear, 1 set, 2 toggle, 3 keep.
    void SetAttr(const std::u16string& word, int mark_action, int flag_action);
    // The dictionaries addressed, as a set of the group (bit i mod 32).
    DicSet Selection() const;

    // DdeDicMan.
    void PopupSearch(const std::u16string& text, WindowHandle sender) override;
    void PopupSearch2(const std::u16string& text, WindowHandle sender) override;
    void PopupSearch3(const std::u16string& text, WindowHandle sender) override;
    void SetPopupPoint(const std::u16string& text) override;
    void PopupSearchConfig(const std::u16string& options) override { ApplyPopupConfig(options); }
    void PopupSearchDialog() override;
    void SetSourceUrl(const std::u16string& url) override { source_url_ = url; }
    void SetSpellText(const std::u16string& text) override;
    int SpellCheck() override;

    // False (nothing changed) when the text does not parse.
    bool ApplyPopupConfig(const std::u16string& options);
    // The newest pop-up result, removed; false when there is none.
    bool PopResult(std::u16string* text);

    uint32_t conversation;
    bool ansi = false;
    __tnstrW search_word;
    uint32_t selection = 0xFFFFFFFFu;
    int target = 0;
    uint32_t search_mode_ = 0x801;
    uint32_t record_flags = 3;
    __tnstrW hit_word;
    std::u16string source_url_;
    Japa hit;
    bool direct_popup = true;
    int popup_point[2] = {-1, -1};
    std::vector<std::u16string> popup_results;
    int spell_length = 0;
    int spell_position = 0;
    std::u16string spell_text;
    uint32_t popup_flags = 0;

private:
    // kind 0 whole text, 1 after the first word, 2 the sentence.
    void RunPopup(int kind, const std::u16string& text);
    void DeleteOwnedGroup();

    MultiQarn* group_ = nullptr;
    int open_mode_ = kNoGroup;
};
