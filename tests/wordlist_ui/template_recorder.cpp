/*
 * Logs each word passed to Write with the current last_record flag, then lets UserFile write it;
 * the caller's log must outlive the writer.
 */
#include "wordlist_ui/template_recorder.h"

#include "conversion/user_file.h"

namespace {

class RecordingUserFile : public UserFile {
public:
    explicit RecordingUserFile(TemplateLog* log) : log_(log) {}
    int Write(const char16_t* word, const Japa& japa) override {
        log_->emplace_back(word, last_record);
        return UserFile::Write(word, japa);
    }

private:
    TemplateLog* log_;
};

}  // namespace

Dictionary* NewRecordingUserFile(TemplateLog* log) { return new RecordingUserFile(log); }
