// TSleepWatch: the system's sleep as the main window hears of it. logind
// announces a sleep with PrepareForSleep(true) on the system bus and the
// wake-up with PrepareForSleep(false); the window answers as to a power
// broadcast: the view is asked whether it can stop (a refusal cannot be
// sent back, so a delay inhibitor held while awake stands in for it: the
// sleep waits until the view can stop, at most logind's delay limit), then
// the window suspends; after the wake-up it resumes and takes a new
// inhibitor. Without a system bus nothing arrives; OnPrepareForSleep runs
// the same path by hand (the debug menu).
//
// Ownership: owned by the main window's dispatch. Threads: GUI thread.
#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QTimer>

class TMainMessages;

class TSleepWatch : public QObject {
    Q_OBJECT
public:
    explicit TSleepWatch(TMainMessages& messages, QObject* parent = nullptr);
    bool Connected() const { return connected_; }
    bool HoldsInhibitor() const { return inhibitor_.isValid(); }

public slots:
    void OnPrepareForSleep(bool sleeping);

private:
    void TakeInhibitor();
    void TrySuspend();

    TMainMessages& messages_;
    QDBusUnixFileDescriptor inhibitor_;
    QTimer waitForView_;
    bool connected_ = false;
};
