#include "conversion/engine_install.h"

#include <memory>

#include "conversion/dic_converter.h"
#include "conversion/native_engine_qarn.h"
#include "dictionary/jlink_file.h"
#include "dictionary/linked_file_path.h"
#include "dictionary/qarn.h"
#include "langproc/langproc.h"
#include "langproc/langproc_man.h"
#include "settings/qn_profile.h"

namespace {

bool FindLangProc(uint32_t id, DicLangProc** processor, const CodeContext** context) {
    TLangProcMan& man = LangProcMan();
    TLangProc* proc = man.Get(man.IndexOfCompatible(id));
    if (!proc) return false;
    *processor = proc;
    *context = proc->GetCodeContext();
    return true;
}

// Only processors handed out by FindLangProc come back here.
void ReleaseFoundLangProc(DicLangProc* processor) { ReleaseLangProc(static_cast<TLangProc*>(processor)); }

// The copies of a mirrored text dictionary, over the open mirror object.
class QarnMirrorConverter : public MirrorConverter {
public:
    bool TextToFile(const char16_t* text_file, const char16_t* dic_file, uint32_t lang_id, int type) override {
        return TDicConverter().TextToFile(text_file, dic_file, lang_id, type);
    }

    bool TextToDic(const char16_t* text_file, QarnBase* dictionary, int type) override {
        auto* q = dynamic_cast<Qarn*>(dictionary);
        std::unique_ptr<NativeDicFile> view(NewQarnNativeView(q, true));
        if (!view) return false;
        // A refresh may run inside a lookup, which holds the reader side:
        // the copy writes without the writer lock and flushes once at the
        // end instead of after every record.
        bool write_through = q->write_through();
        q->SetFastMode(false, true);
        q->set_use_writer_lock(false);
        bool ok = TDicConverter().TextToDic(text_file, view.get(), type);
        if (view->Close() != 0) ok = false;
        q->set_use_writer_lock(true);
        q->SetFastMode(write_through, false);
        return ok;
    }

    bool DicToText(QarnBase* dictionary, const char16_t* text_file, int type) override {
        last_write_error_ = 0;
        std::unique_ptr<NativeDicFile> view(NewQarnNativeView(dynamic_cast<Qarn*>(dictionary), false));
        if (!view) return false;
        TDicConverter converter;
        bool ok = converter.DicToText(view.get(), text_file, type);
        last_write_error_ = ok ? 0 : converter.write_error();
        view->Close();
        return ok;
    }

    int LastWriteError() const override { return last_write_error_; }

    int GetDicFileType(const char16_t* file) override { return TDicConverter::TextType(file); }

private:
    int last_write_error_ = 0;
};

}  // namespace

bool InstallQarnEngine() {
    // Never destroyed: a mirror still open at exit writes back through it.
    static auto* mirror = new QarnMirrorConverter;
    InstallQarnNativeEngine();
    SetMirrorConverter(mirror);
    RegisterFileObjectMakers();
    SetGlobalLinkFolder(AppProfile().ReadString(u"Common", u"FileLinkPath", u"").c_str());
    int64_t first = LangProcMan().GetFirstId();
    if (first < 0) return false;
    QarnBase::SetDefaultLangProcId(static_cast<uint32_t>(first));
    IndexData::SetLangProcHooks(&FindLangProc, &ReleaseFoundLangProc);
    return true;
}
