// IdleDriver: the program's idle work on the GUI thread, stepped as the
// class library's idle handler was: one step each time the event loop is
// about to wait for input, again and again while the step answers "not
// done", and no more once it answers "done" until some other event has
// been handled.
//
// Mechanics: on QAbstractEventDispatcher::aboutToBlock the driver posts a
// probe event at the lowest priority, which wakes the dispatcher; the step
// runs when the probe is delivered, that is after every event posted
// before it and after the input the dispatcher read in that round. So a
// step that answers "not done" runs once per loop round, never in a tight
// loop that starves typing. Nested loops (modal dialogs, message boxes)
// emit aboutToBlock too, so idle work goes on inside them; a nested loop
// entered from a posted event's handler does not deliver the probe queued
// before it, so there the step runs at aboutToBlock itself and the
// dispatcher is woken while the step is not done. A step is never
// re-entered, also when it opens a modal loop itself. Events that anything
// in the GUI thread handles re-arm the driver (an application-wide event
// filter watches them).
//
// Ownership: one driver per application, owned by the application object
// (made by InstallIdleDriver on the GUI thread).
// Threads: GUI thread only.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

class IdleDriver : public QObject {
public:
    // Answers true when done (nothing left to do for now).
    using Step = std::function<bool()>;

    void SetStep(Step step);
    // Asks for a step at the next idle even when the last one answered done.
    void Wake();
    bool InStep() const { return in_step_; }
    uint64_t StepCount() const { return steps_; }
    bool HasStep() const { return static_cast<bool>(step_); }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend IdleDriver* InstallIdleDriver(Step step);
    IdleDriver();
    void OnAboutToBlock();
    void RunStep();

    Step step_;
    bool armed_ = true;
    bool in_step_ = false;
    bool probe_posted_ = false;
    uint64_t steps_ = 0;
};

// Makes the application's driver (or answers the one made), with `step`
// when given. Call on the GUI thread after the application object exists.
IdleDriver* InstallIdleDriver(IdleDriver::Step step = nullptr);
// The driver made by InstallIdleDriver, or null.
IdleDriver* TheIdleDriver();
