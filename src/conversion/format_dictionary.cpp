/*
 * Makes format objects from their codes and gives them shared defaults: the file check before a
 * read, a refusing Write and the conversion log. The base constructor copies the process-wide
 * view, so SetDefaultDicView has to run before CreateFormatDictionary for an object to get it.
 */
#include "conversion/format_dictionary.h"

#include "conversion/dll_dictionary.h"
#include "conversion/qarn2.h"
#include "conversion/table_formats.h"
#include "conversion/feng_file.h"
#include "conversion/text_dictionary.h"
#include "conversion/user_file.h"
#include "conversion/xml_file.h"
#include "foundation/path_utils.h"
#include "foundation/text_ofile.h"

namespace {
// A plain pointer without a lock; changing it leaves objects already made with the view they have.
TUtyDicView* g_default_view = nullptr;
}

void SetDefaultDicView(TUtyDicView* view) { g_default_view = view; }
TUtyDicView* DefaultDicView() { return g_default_view; }

Dictionary::Dictionary(int format) : view(g_default_view), format_(format) {}

Dictionary::~Dictionary() { CloseLog(); }

int Dictionary::Prepare(const char16_t* path, int mode) {
    error_ = 0;
    // The mask lets 17 count as a read (17 & 3 = 1); modes 2 and 3 pass even when the file is
    // missing.
    if ((mode & 3) == kDicModeRead && (!path || !FileExists(path))) return Fail(kDicErrNotFound);
    return 0;
}

int Dictionary::Write(const char16_t*, const Japa&) { return Fail(kDicErrUnsupported); }

int Dictionary::Close() { return 0; }

bool Dictionary::OpenLog(const char16_t* path) {
    // The old log is closed first, so a failed open leaves no log and LogLine then does nothing.
    CloseLog();
    if (!path || !path[0]) return false;
    auto log = std::make_unique<TOFile>();
    if (log->Create(path) != 0) return false;
    log->SetCodePage(65001);
    log_ = std::move(log);
    return true;
}

void Dictionary::CloseLog() {
    if (log_) log_->Close();
    log_.reset();
}

void Dictionary::LogLine(const char16_t* text) {
    if (!log_) return;
    log_->Write(text);
    log_->Write(u"\n");
}

Dictionary* CreateFormatDictionary(int format) {
    switch (format) {
        case kFormatQarn: return new Qarn2();
        case kFormatKelm12: return new Kelm12();
        case kFormatCsv: return new CSVFile();
        case kFormatExtText: return new ExtQarnText();
        case kFormatFeng: return new FENGFile();
        case kFormatUser: return new UserFile();
        case kFormatTsv: return new TSVFile();
        case kFormatXml: return new QarnXmlFile();
        case kFormatExtText2: return new ExtQarnText2();
        // Older generations only where the program binds their libraries.
        case kFormatQarnAnsi: return AccessLibrariesEnabled() ? new QarnAnsi() : nullptr;
        case kFormatQarnUni: return AccessLibrariesEnabled() ? new QarnUni() : nullptr;
        // Codes without an object, such as kFormatAuto, give null, which the caller must check.
        default: return nullptr;
    }
}
