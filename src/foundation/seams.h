// Seams: the places where one area calls a service that another area fills
// in at start-up (a Set…/Install… function, a services struct, an interface
// whose default object does nothing). Every seam whose default is inert -
// nothing shown, "not done", false - registers a probe here, in the file that
// holds the seam, so that the program can be checked for seams it forgot:
// after the composition root has run, seams::AtDefault() names every seam
// still at its inert default.
//
//   // in the .cpp that holds the seam
//   TDicBackup* g_backup = nullptr;
//   QARN_SEAM("SetSquDicBackup", [] { return g_backup == nullptr; });
//
// A services struct registers one probe per member ("MainWindowServices.
// play_sound"), so the check names the member left out; so does an
// interface whose default object answers "not done" in some of its members
// ("TMainCommandServices.ViewCommand"), through seams::Overrides. An
// interface whose installed objects wrap each other is probed at its
// innermost object (seams::InnermostIsDefault).
//
// The probe sits beside the seam's getter, so it is linked whenever a caller
// of the seam is; a seam that nothing in a program calls is not checked
// there, and need not be filled.
//
// Threads: probes register during static initialisation (one thread); the
// list is read afterwards on any thread. Probes must not block.
#pragma once

#include <cstddef>
#include <string>
#include <typeinfo>
#include <vector>

namespace seams {

// Answers true while the seam holds its inert default.
using AtDefaultProbe = bool (*)();

struct Seam {
    const char* name;
    AtDefaultProbe at_default;
};

// Registers a seam; names are unique (a second seam of one name is a fault
// of the build, reported by Duplicates()).
class Registrar {
public:
    Registrar(const char* name, AtDefaultProbe at_default);
};

// Every registered seam, in registration order.
const std::vector<Seam>& All();

// The names of the seams whose probe answers "at default", sorted.
std::vector<std::string> AtDefault();

// Names registered more than once, sorted.
std::vector<std::string> Duplicates();

namespace detail {
// The function a call of the member pointed to by `member` (a pointer to a
// member function, `member_size` bytes) runs on `object`.
const void* MemberTarget(const void* object, const void* member, size_t member_size);
}  // namespace detail

// Whether `object` runs another function than `reference` for the virtual
// member `method` of Base: for the probe of one member of an interface
// whose reference object is its inert default. The slot is read as the
// Itanium C++ ABI lays it out (GCC and Clang on Linux): a pointer to a
// virtual member holds one plus the member's byte offset in the virtual
// table, and the object's first word points at its table.
template <class Base, class Method>
bool Overrides(const Base& object, const Base& reference, Method Base::*method) {
    return detail::MemberTarget(&object, &method, sizeof method) !=
           detail::MemberTarget(&reference, &method, sizeof method);
}

// For an interface whose installed object may wrap the one installed before
// it (adding a few members, passing the rest on): whether the innermost
// object, reached through the interface's Wrapped() (null for an object
// that wraps nothing), is missing or of the interface's own type, its inert
// default.
template <class Interface>
bool InnermostIsDefault(Interface* installed) {
    for (int depth = 0; installed && installed->Wrapped() && depth < 16; ++depth) installed = installed->Wrapped();
    return !installed || typeid(*installed) == typeid(Interface);
}

}  // namespace seams

#define QARN_SEAM_CAT2(a, b) a##b
#define QARN_SEAM_CAT(a, b) QARN_SEAM_CAT2(a, b)
// QARN_SEAM(name, probe): registers the seam `name` (a string literal) with
// `probe`, a function or capture-less lambda answering true at the default.
#define QARN_SEAM(name, probe) \
    static const ::seams::Registrar QARN_SEAM_CAT(qarn_seam_registrar_, __LINE__)(name, probe)
// QARN_SEAM_OVERRIDE(Interface, member, installed, reference): the seam
// "Interface.member", at its default while the object `installed` names
// runs the same function for the virtual `member` as `reference`, the
// interface's inert default object (both expressions are evaluated when
// the probe runs).
#define QARN_SEAM_OVERRIDE(Interface, member, installed, reference)                                  \
    QARN_SEAM(#Interface "." #member,                                                                \
              [] { return !::seams::Overrides<Interface>((installed), (reference), &Interface::member); })
