// QarnDDE: the application's DDE service "QARNU" (DdeServiceName() of
// app/command_line.h, which "-e" replaces) with the topics System, Dictionary, Simulate,
// Accessory and QARN. Other programs open dictionaries or groups, search
// them and read hits, register, delete and mark words, drive pop-up
// searches, check spelling, type into the main window and put text on the
// clipboard. Each conversation has its own QarnDdeDicMan; the request
// files (file_dde.h) run the same items in a conversation of their own.
//
// Items never show a message: what they need missing (state, group, text,
// main window) answers 0 - a request gets no data, a poke is not
// processed.
//
// Ownership: made and initialised by InstallInterProcessServices
// (ipc_install.h) once the main window exists; uninitialised when the
// window goes. Owns the states and the request-file server.
// Threads: GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ipc/dde_server.h"
#include "ipc/ui/dde_dic_man.h"

class TFileDdeServer;

class QarnDDE final : public DDEServer {
public:
    static constexpr uint32_t kInitFlags = APPCMD_FILTERINITS | CBF_FAIL_ADVISES;

    QarnDDE();
    ~QarnDDE() override;

    // The conversation's state: the first with that handle; a new one when
    // `create` and the handle is not 0.
    QarnDdeDicMan* FindConv(HCONV conv, bool create);
    // The state when its group holds a dictionary.
    QarnDdeDicMan* FindConvWithGroup(HCONV conv);
    void RemoveConv(HCONV conv);
    size_t StateCount() const { return states_.size(); }

    // The transaction's data as text: 8-bit (CP932, or UTF-8 when it is
    // valid UTF-8) when `ansi` or the format is CF_TEXT, else UTF-16. False
    // for no data.
    bool ReadText(const DdeTransaction* t, bool ansi, std::u16string* out);
    HDDEDATA AnswerText(const std::u16string& text, bool ansi) { return ansi ? AnswerAnsi(text) : AnswerUnicode(text); }
    // The ANSI flag of an answer: CF_TEXT asked, or the state's flag.
    bool AnswerAnsiFor(const DdeTransaction* t);

    // The request files' conversation reads pokes as UTF-16 whatever its
    // ANSI flag says (their lines were decoded already).
    static constexpr HCONV kFileConversation = QarnDdeDicMan::kFileConversation;

protected:
    void Start() override;
    void Stop() override;

private:
    std::vector<std::shared_ptr<QarnDdeDicMan>> states_;
    std::unique_ptr<TFileDdeServer> file_server_;
};

QarnDDE* TheQarnDde();

// The "Select" grammar: the selection mask and the target dictionary (kept
// when no token names one inside a group of `dictionaries`).
void ParseSelection(const std::u16string& text, int dictionaries, uint32_t* selection, int* target);
