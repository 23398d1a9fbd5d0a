/*
 * Asks the update server for the latest version on a worker thread and later tells the user from
 * what was stored. Start checks the switch and the schedule and launches Run, which goes through
 * BuildQuery (wait, note the time, request, parse) and writes the next time and the versions to
 * the settings section. ShowNotice does not wait for the worker: it judges by those stored values.
 * The two threads meet in the settings, the atomics and request_, which lock_ guards so that
 * RequestStop can cancel a request under way.
 */
#include "wizards/vup_notify.h"

#include <chrono>

#include "desktop/safe_open.h"
#include "foundation/rand15.h"
#include "foundation/seams.h"
#include "foundation/time_utils.h"
#include "inet/http_xml.h"
#include "settings/program_version.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "skylex_encode.h"
#include "wizards/worker_priority.h"

namespace {

std::atomic<VupNoticeDialog> g_notice_dialog{nullptr};

constexpr int kBaseWaitSteps = 10;

// The decimal seconds of an Interval text; no digits or a negative value
// give 0.
int64_t IntervalSeconds(const __tnstrW& text) {
    int64_t value = 0;
    const char16_t* p = text.c_str();
    while (*p == u' ') ++p;
    // Reading ends at the first other character, so "3600 s" gives 3600. The size is tested after
    // each digit, which keeps the value near ten times 2^40 at most, far from overflowing 64 bits.
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        value = value * 10 + (*p - u'0');
        if (value > (int64_t{1} << 40)) break;  // beyond any schedule
    }
    return value;
}

// Only the value is encoded, so keys must be plain text, and the question mark of the first pair
// expects a base address without a query.
void AppendPair(std::string& url, const char* key, const char16_t* value, bool first) {
    url += first ? "?" : "&";
    url += key;
    url += "=";
    if (value) skylex::AppendEncoded(url, __tnstrW(value).ToUtf8());
}

struct VerInfoScope {
    TVerInfo* answer;
    std::vector<TVerInfo>* answers;
};

}  // namespace

QARN_SEAM("SetVupNoticeDialog", [] { return g_notice_dialog.load() == nullptr; });

void SetVupNoticeDialog(VupNoticeDialog dialog) { g_notice_dialog.store(dialog); }

TVupNotifyCommon::TVupNotifyCommon() = default;

TVupNotifyCommon::~TVupNotifyCommon() { StopWorker(); }

void TVupNotifyCommon::SetSeams(TVupSeams seams) { seams_ = std::move(seams); }

int64_t TVupNotifyCommon::Now() const { return seams_.now ? seams_.now() : GetUnixTime64(nullptr); }

void TVupNotifyCommon::StopWorker() {
    RequestStop();
    if (worker_.joinable()) worker_.join();
}

void TVupNotifyCommon::RequestStop() {
    // The flag is set under the lock so a worker about to sleep cannot miss the wake. ParseVerInfo
    // tests the flag and publishes request_ under the same lock, so a stop is either seen there or
    // finds the request to cancel.
    std::lock_guard<std::mutex> hold(lock_);
    stop_requested_.store(true);
    if (request_) request_->Cancel();
    wake_.notify_all();
}

bool TVupNotifyCommon::WaitForWorker(int timeout_ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (running_.load()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

__tnstrW TVupNotifyCommon::DefaultServerUrl() { return __tnstrW(kProgramUpdateUrl); }

std::unique_ptr<TRegKey> TVupNotifyCommon::OpenSection() const {
    return std::unique_ptr<TRegKey>(AppProfile().CreateKey(SectionName()));
}

bool TVupNotifyCommon::OpenKey() {
    if (!key_) key_ = OpenSection();
    return key_ != nullptr;
}

bool TVupNotifyCommon::SelectTarget(const char16_t* /*name*/) { return OpenKey(); }

TRegKey* TVupNotifyCommon::GetKey() { return key_.get(); }

bool TVupNotifyCommon::IsNotifyOn() { return AppProfile().GetVUPNotify(); }

bool TVupNotifyCommon::IsTimeToCheck() {
    std::unique_ptr<TRegKey> section = OpenSection();
    if (section && section->ReadInteger(u"Debug", 0) != 0) return true;
    if (!section) return false;
    const int64_t now = Now();
    // Once an answer has stored this time it decides alone. A failed query leaves it unchanged, so
    // a time already reached stays due at the next start.
    int64_t next = section->ReadInt64(u"VersionNextAccess", 0);
    if (next != 0) return now >= next;
    int64_t last = section->ReadInt64(u"VersionLastAccessTime", 0);
    if (last == 0) return true;
    uint32_t seed = static_cast<uint32_t>(now);
    int r = seams_.draw ? seams_.draw(seed) : Rand15(seed).Next();
    // Integer division comes before the multiplication by 3600, giving whole hours: with kMax
    // 32767, a draw of 16384 gives 24 hours, or 86400 seconds, and only kMax itself gives 48. Each
    // call draws anew, but after 48 hours the check is due whatever the draw.
    int64_t delay = static_cast<int64_t>(r) * 48 / Rand15::kMax * 3600;
    return now >= last + delay;
}

bool TVupNotifyCommon::Start() {
    if (!IsNotifyOn() || !IsTimeToCheck()) return false;
    return OpenKey() && StartThread();
}

bool TVupNotifyCommon::StartThread() {
    if (running_.load()) return false;
    // A finished worker stays joinable, and assigning over a joinable std::thread ends the
    // program.
    if (worker_.joinable()) worker_.join();
    stop_requested_.store(false);
    // Set before the thread exists; otherwise a quick worker's reset could come first and leave
    // the flag true for good. The catch takes it back when no thread could be made.
    running_.store(true);
    try {
        worker_ = std::thread([this] {
            LowerWorkerPriority();
            Run();
            running_.store(false);
        });
    } catch (...) {
        running_.store(false);
        return false;
    }
    return true;
}

bool TVupNotifyCommon::WaitBeforeQuery() {
    // Takes bits 5 to 7 of the address: one ending in 0x60 gives 3, so 13 steps, or 1.3 seconds at
    // 100 ms each.
    const int n = static_cast<int>((reinterpret_cast<uintptr_t>(this) >> 5) & 7);
    const int step = seams_.wait_step_ms;
    std::unique_lock<std::mutex> hold(lock_);
    for (int i = 0; i < kBaseWaitSteps + n; ++i) {
        if (stop_requested_.load()) return false;
        wake_.wait_for(hold, std::chrono::milliseconds(step), [this] { return stop_requested_.load(); });
    }
    return !stop_requested_.load();
}

std::string TVupNotifyCommon::GetServerUrl() {
    std::unique_ptr<TRegKey> section = OpenSection();
    if (!section) return std::string();
    return section->ReadString(u"UpgradeServerUrl", DefaultServerUrl()).ToUtf8();
}

// TVupNotify::Run gets ?server=verinfo&app=QARN2&lang=&version=..&target= after the base: a null
// value keeps its key, while a false flag drops the key altogether.
std::string TVupNotifyCommon::ToQueryUrl(const std::string& base, const char* server, const char* app,
                                         const char16_t* lang, const char16_t* version, const char16_t* target,
                                         bool with_version, bool with_target) {
    std::string url = base;
    AppendPair(url, "server", __tnstrW(server, true), true);
    AppendPair(url, "app", __tnstrW(app, true), false);
    AppendPair(url, "lang", lang, false);
    if (with_version) AppendPair(url, "version", version, false);
    if (with_target) AppendPair(url, "target", target, false);
    return url;
}

bool TVupNotifyCommon::BuildQuery(const char* server, const char* app, const char16_t* lang, const char16_t* version,
                                  const char16_t* target, std::vector<TVerInfo>& answers, const char* repeated,
                                  int64_t* next_time) {
    if (!WaitBeforeQuery()) return false;
    std::string url = ToQueryUrl(GetServerUrl(), server, app, lang, version, target, true, true);
    // Noted before the request, so a query that gets no answer also counts as sent; until a first
    // answer arrives, IsTimeToCheck spaces the next one from here.
    if (std::unique_ptr<TRegKey> section = OpenSection()) section->WriteInt64(u"VersionLastAccessTime", Now());
    if (!ParseVerInfo(url.c_str(), answers, repeated)) return false;
    // Only the first answer's Interval counts: 86400 puts the next query a day after the answer.
    // Without answers next_time is the present.
    int64_t interval = answers.empty() ? 0 : IntervalSeconds(answers.front().Interval);
    if (next_time) *next_time = Now() + interval;
    return true;
}

void TVupNotifyCommon::OnVerInfoElement(void* context) {
    auto* scope = static_cast<VerInfoScope*>(context);
    if (!scope->answer->Version.IsEmpty()) scope->answers->push_back(*scope->answer);
}

// With repeated, the fields are bound inside that element and the callback collects the answers;
// without it one answer is added after success, even with an empty Version. On false, answers may
// already hold entries, so go by the result.
bool TVupNotifyCommon::ParseVerInfo(const char* url, std::vector<TVerInfo>& answers, const char* repeated) {
    THttpXml http;
    TVerInfo answer;
    VerInfoScope scope{&answer, &answers};
    TElemListMulti list(&TVupNotifyCommon::OnVerInfoElement, &scope);
    if (repeated) http.OpenScope(repeated, &list);
    http.BindText("Version", &answer.Version);
    http.BindText("Interval", &answer.Interval);
    http.BindText("DispVersion", &answer.DispVersion);
    http.BindText("UpgradeKey", &answer.UpgradeKey);
    http.BindText("Name", &answer.Name);
    if (repeated) http.CloseScope();
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (stop_requested_.load()) return false;
        request_ = &http;
    }
    bool ok = http.Request(url);
    {
        std::lock_guard<std::mutex> hold(lock_);
        // http ends with this method; a pointer left here would make a later RequestStop cancel a
        // dead object.
        request_ = nullptr;
    }
    if (!ok || stop_requested_.load()) return false;
    if (!repeated) answers.push_back(answer);
    return true;
}

__tnstrW TVupNotifyCommon::GetDisplayVersion() {
    TRegKey* key = GetKey();
    if (!key) return __tnstrW();
    __tnstrW shown = key->ReadString(u"VersionDisp", u"");
    return shown.IsEmpty() ? key->ReadString(u"VersionLatest", u"") : shown;
}

bool TVupNotifyCommon::IsNewerAvailable() {
    if (!IsNotifyOn()) return false;
    std::unique_ptr<TRegKey> section = OpenSection();
    if (!section) return false;
    __tnstrW current = GetCurrentVersion();
    __tnstrW latest = section->ReadString(u"VersionLatest", u"");
    // An unknown version on either side counts as not newer, and so do equal versions.
    return !current.IsEmpty() && !latest.IsEmpty() && CompareVersionText(current, latest) < 0;
}

bool TVupNotifyCommon::IsAcknowledged(const char16_t* name) {
    if (!SelectTarget(name)) return false;
    __tnstrW shown = GetDisplayVersion();
    __tnstrW current = GetCurrentVersion();
    if (shown.IsEmpty() || current.IsEmpty() || CompareVersionText(current, shown) >= 0) return false;
    __tnstrW acknowledged = GetKey()->ReadString(u"VersionAckLatest", u"");
    // With 2.0 installed and 2.2 shown, an acknowledged 2.2 answers true; when 2.3 is stored
    // later, 2.2 falls short and the notice returns.
    return !acknowledged.IsEmpty() && CompareVersionText(acknowledged, shown) >= 0;
}

void TVupNotifyCommon::Acknowledge(const char16_t* version, const char16_t* name) {
    if (!SelectTarget(name)) return;
    __tnstrW value = version ? __tnstrW(version) : GetDisplayVersion();
    GetKey()->WriteString(u"VersionAckLatest", value);
}

bool TVupNotifyCommon::ShowNotice(void* owner) {
    if (!IsNotifyOn() || !IsNewerAvailable() || IsAcknowledged(nullptr) || !OpenKey()) return false;
    VupNoticeDialog dialog = g_notice_dialog.load();
    if (!dialog) return false;
    __tnstrW shown = GetDisplayVersion();
    TVupNoticeChoice choice;
    dialog(owner, GetCurrentVersion(), shown, choice);
    // Both boxes count even when Yes was not chosen, so they are handled before that test.
    if (choice.neverCheck) AppProfile().WriteInteger(u"Version", u"VUPNotify", 0);
    if (choice.neverAsk) Acknowledge(shown, nullptr);
    if (!choice.yes) return false;
    OpenDownloadPage(nullptr);
    return true;
}

bool TVupNotifyCommon::OpenDownloadPage(const char16_t* target) {
    std::string url = BuildDownloadUrl(target);
    if (url.empty() || !skylex::IsHttpAddress(url)) return false;
    __tnstrW wide(url.c_str(), true);
    if (seams_.open_page) {
        seams_.open_page(wide);
    } else {
        SafeOpenUrl(nullptr, wide);
    }
    return true;
}

// --- TVupNotify -------------------------------------------------------------

TVupNotify::~TVupNotify() { StopWorker(); }

__tnstrW TVupNotify::GetCurrentVersion() { return AppProfile().ReadString(u"Common", u"Version", u""); }

bool TVupNotify::Start() {
    if (!IsNotifyOn() || !IsTimeToCheck() || !OpenKey()) return false;
    // Written before the thread starts, because Run reads the version from the section through its
    // own key.
    GetKey()->WriteString(u"Version", GetCurrentVersion());
    return StartThread();
}

void TVupNotify::Run() {
    std::unique_ptr<TRegKey> section = OpenSection();
    if (!section) return;
    __tnstrW version = section->ReadString(u"Version", u"");
    std::vector<TVerInfo> answers;
    int64_t next = 0;
    if (!BuildQuery("verinfo", "QARN2", nullptr, version, nullptr, answers, nullptr, &next)) return;
    // Reached only after an answer, so a failed or stopped query leaves the stored next time and
    // versions alone.
    section->WriteInt64(u"VersionNextAccess", next);
    if (!answers.empty()) {
        section->WriteString(u"VersionLatest", answers.front().Version);
        section->WriteString(u"VersionDisp", answers.front().DispVersion);
    }
}

std::string TVupNotify::BuildDownloadUrl(const char16_t* /*target*/) {
    std::string base = GetServerUrl();
    if (base.empty()) return base;
    std::unique_ptr<TRegKey> section = OpenSection();
    __tnstrW version = section ? section->ReadString(u"Version", u"") : __tnstrW();
    return ToQueryUrl(base, "upgrade", "QARN2", u"JP", version, nullptr, true, false);
}

__tnstrW TVupNotify::GetLatestVersion() {
    std::unique_ptr<TRegKey> section = OpenSection();
    return section ? section->ReadString(u"VersionLatest", u"") : __tnstrW();
}
