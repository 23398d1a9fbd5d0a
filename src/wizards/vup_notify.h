// Version-up notifiers. TVupNotifyCommon: the schedule of the update
// queries, the query on a worker thread, the XML answer, the comparison of
// stored versions, the user's acknowledgement and the download page.
// TVupNotify: the notifier of the program (section "Version"), with the
// notice dialog (ui/vup_notify_dialog.h). The notifier of dictionary groups
// is TDicVupNotify (dic_vup_notify.h).
//
// Schedule (IsTimeToCheck): a query at every start while Debug is set; else
// when VersionNextAccess (written after each answer: answer time plus the
// answer's Interval seconds) has come; else, before the first answer ever,
// at once when no query was ever sent, or 0 to 48 whole hours after the last
// one (the hours drawn from a 15-bit generator seeded with the time).
//
// Query (BuildQuery, on the worker): a wait of 10 + n steps of 100 ms (n 0-7,
// from the notifier's address) that a stop ends at once, writing nothing;
// then VersionLastAccessTime; then GET <UpgradeServerUrl>?server=..&app=..
// &lang=..&version=..&target=.. with every key written and the values UTF-8,
// percent-encoded (docs/dictionary-packages.md). Only an answer writes more
// (Run). Download pages open only when their address is http or https.
//
// The shell: create a TVupNotify at start-up and call Start; when that
// answered true, arm a one-shot timer whose handler calls ShowNotice(main
// window). Before deleting a notifier whose worker may run, call RequestStop
// (the destructor also stops it: a request under way is cancelled and the
// worker joined, within a second).
//
// Seams for tests: the clock, the 15-bit draw, the page opener and the wait
// step (TVupSeams); the notice dialog is installed by the ui side
// (SetVupNoticeDialog; without one ShowNotice shows nothing).
//
// Threads: Run, BuildQuery and ParseVerInfo run on the worker at a priority
// one step below normal and use key objects of their own; everything else
// runs on the GUI thread. The running and stop flags are atomics.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/strings.h"

class THttpXml;
class TRegKey;

struct TVerInfo {
    __tnstrW Version;
    __tnstrW DispVersion;
    __tnstrW Interval;
    __tnstrW UpgradeKey;
    __tnstrW Name;
};

struct TVupSeams {
    std::function<int64_t()> now;                     // seconds since 1970 (GetUnixTime64)
    std::function<int(uint32_t seed)> draw;           // 0..0x7FFF (Rand15(seed).Next())
    std::function<bool(const char16_t* url)> open_page;  // the safe opener
    int wait_step_ms = 100;
};

// The notice dialog: shows the two versions; answers whether Yes was chosen
// and the two boxes' states.
struct TVupNoticeChoice {
    uint8_t neverAsk = 0;
    uint8_t neverCheck = 0;
    bool yes = false;
};
using VupNoticeDialog = void (*)(void* owner, const __tnstrW& current, const __tnstrW& latest, TVupNoticeChoice& choice);
void SetVupNoticeDialog(VupNoticeDialog dialog);

// The built-in update addresses (hosts of ours under ".example").
inline constexpr const char16_t* kProgramUpdateUrl = u"https://update.velmora.example/cgi-bin/upgrade/download.cgi";
inline constexpr const char16_t* kDicUpdateUrl = u"https://update.velmora.example/cgi-bin/dicsrv/upgrade.cgi";

class TVupNotifyCommon {
public:
    TVupNotifyCommon();
    virtual ~TVupNotifyCommon();
    TVupNotifyCommon(const TVupNotifyCommon&) = delete;
    TVupNotifyCommon& operator=(const TVupNotifyCommon&) = delete;

    virtual std::string BuildDownloadUrl(const char16_t* target) = 0;
    virtual bool Start();
    virtual __tnstrW DefaultServerUrl();
    virtual bool OpenKey();
    virtual bool SelectTarget(const char16_t* name);
    virtual TRegKey* GetKey();
    virtual __tnstrW GetCurrentVersion() = 0;
    virtual void Run() = 0;
    virtual bool ParseVerInfo(const char* url, std::vector<TVerInfo>& answers, const char* repeated);
    virtual bool OpenDownloadPage(const char16_t* target);

    void RequestStop();
    bool IsRunning() const { return running_.load(); }
    // Waits at most timeout_ms for the worker to end; true when none runs.
    bool WaitForWorker(int timeout_ms);
    bool IsNotifyOn();
    bool IsTimeToCheck();
    bool StartThread();
    bool BuildQuery(const char* server, const char* app, const char16_t* lang, const char16_t* version,
                    const char16_t* target, std::vector<TVerInfo>& answers, const char* repeated, int64_t* next_time);
    std::string GetServerUrl();
    __tnstrW GetDisplayVersion();
    bool IsNewerAvailable();
    bool IsAcknowledged(const char16_t* name);
    void Acknowledge(const char16_t* version, const char16_t* name);
    bool ShowNotice(void* owner);

    void SetSeams(TVupSeams seams);
    int64_t Now() const;

protected:
    // The notifier's section ("Version").
    virtual const char16_t* SectionName() const { return u"Version"; }
    // A key object of the notifier's section for the calling thread (the
    // worker never shares the GUI's); null when it cannot be opened.
    std::unique_ptr<TRegKey> OpenSection() const;
    // Derived destructors call it first: no Run may outlive their members.
    void StopWorker();
    static std::string ToQueryUrl(const std::string& base, const char* server, const char* app,
                                  const char16_t* lang, const char16_t* version, const char16_t* target,
                                  bool with_version, bool with_target);

private:
    static void OnVerInfoElement(void* context);
    bool WaitBeforeQuery();

    std::unique_ptr<TRegKey> key_;
    std::thread worker_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_requested_{false};
    std::mutex lock_;  // guards request_ and the wait
    std::condition_variable wake_;
    THttpXml* request_ = nullptr;
    TVupSeams seams_;
};

class TVupNotify : public TVupNotifyCommon {
public:
    TVupNotify() = default;
    ~TVupNotify() override;

    std::string BuildDownloadUrl(const char16_t* target) override;
    bool Start() override;
    __tnstrW GetCurrentVersion() override;
    void Run() override;
    __tnstrW GetLatestVersion();
};
