// What the check and the optimisation of both access libraries share: the
// message numbers and callback events of the interface, the progress and
// fault reporting of an optimisation run (OptimizeRun), and the wrapper
// that QNOptimize puts in place of the caller's callback (OptimizeWrapper):
// every event goes to the caller first; a fault then carries the message of
// its kind as event 4 when the library has a text for it, a stop and a
// finish their status message as event 3.
//
// C is the library's optimisation control record (callback, percent,
// message, fault); T the library's text type (a pointer to its message
// text, null without one).
//
// Threads: the wrapper keeps the caller's callback in a process-wide slot
// for the length of one run (callers of the libraries serialise).
#pragma once

#include <cstdint>

namespace qnapi {

enum QncMessage : int32_t {
    kMsgOptimized = 68,
    kMsgFaultPacked = 69,
    kMsgFaultBuffer = 70,
    kMsgFaultFreeList = 71,
    kMsgVerdictFindings = 74,
    kMsgOptimizeStopped = 136,
    kMsgIndexBlockDiffer = 632,
    kMsgBlockOverflow = 634,
    kMsgRecordLength = 635,
    kMsgSharedPrefix = 636,
    kMsgKeyLength = 637,
    kMsgSuffixLength = 638,
    kMsgBodyEnd = 639,
    kMsgChainUnit = 642,
    kMsgChainUnitInUse = 644,
    kMsgUnitNotLinked = 646,
    kMsgUnitLost = 647,
    kMsgEntryPastData = 648,
    kMsgBlockUnreadable = 649,
    kMsgBlockEmpty = 650,
    kMsgLinksSound = 651,
    kMsgChainStart = 653,
    kMsgUnitUsage = 654,
    kMsgUsedLinks = 655,
    kMsgDictionarySound = 656,
    kMsgLocation = 657,
    kMsgIndexTooSmall = 658,
    kMsgLinksStart = 659,
    kMsgCheckStopped = 660,
    kMsgUnitTwice = 661,
    kMsgChainLoop = 663,
};

enum QncEvent : int32_t {
    kEventFinding = 1,
    kEventUnit = 2,
    kEventStatus = 3,
    kEventMessage = 4,
    kEventRecords = 5,
    kEventPercent = 6,
    kEventQuestion = 7,
    kEventUnreadable = 8,
    kEventException = 9,
    kEventOptimized = 11,
    kEventStopped = 12,
    kEventFault = 13,
};

// Fault kinds of the optimisation (event 13).
enum QncFault : int32_t { kFaultBuffer = 0, kFaultFreeList = 1, kFaultWrite = 2 };

template <class C>
struct OptimizeRun {
    C* control;
    int last_percent = -1;

    int Send(int32_t event) { return control && control->callback ? control->callback(event, control) : 0; }
    void Percent(int value) {
        if (value == last_percent) return;
        last_percent = value;
        control->percent = value;
        Send(kEventPercent);
    }
    // Reports the fault; answers -1.
    int Fault(int32_t kind) {
        control->fault = kind;
        Send(kEventFault);
        return -1;
    }
};

template <class C, typename T, T (*Message)(int32_t)>
class OptimizeWrapper {
public:
    using Callback = decltype(C::callback);

    // Puts the wrapper in place of the control's callback for its life.
    explicit OptimizeWrapper(C* control) : control_(control) {
        Slot() = control->callback;
        control->callback = &Events;
    }
    ~OptimizeWrapper() {
        control_->callback = Slot();
        Slot() = nullptr;
    }
    OptimizeWrapper(const OptimizeWrapper&) = delete;
    OptimizeWrapper& operator=(const OptimizeWrapper&) = delete;

private:
    static Callback& Slot() {
        static Callback callback = nullptr;
        return callback;
    }
    static int32_t Events(int32_t event, void* record) {
        auto* control = static_cast<C*>(record);
        Callback caller = Slot();
        const int32_t answer = caller ? caller(event, record) : 0;
        if (!caller) return answer;
        if (event == kEventFault) {
            static constexpr int32_t kFaultMessages[] = {kMsgFaultBuffer, kMsgFaultFreeList, kMsgFaultPacked};
            const int32_t fault = control->fault;
            const T text = fault >= 0 && fault < 3 ? Message(kFaultMessages[fault]) : nullptr;
            if (text) {
                control->message = text;
                caller(kEventMessage, record);
            }
        } else if (event == kEventStopped || event == kEventOptimized) {
            control->message = Message(event == kEventStopped ? kMsgOptimizeStopped : kMsgOptimized);
            caller(kEventStatus, record);
        }
        return answer;
    }

    C* control_;
};

}  // namespace qnapi
