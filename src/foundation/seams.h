// Seams: the places where one area calls a service that another area fills
// in at start-up (a Set…/Install… function, a services struct, an interface
// whose default object does nothing). Every seam whose default is inert -
// nothing shown, "not done", false - registers a probe here, in the file that
// holds the seam, so that the program can be checked for seams it forgot:
// after the composition root has run, SeamsAtDefault() names every seam
// still at its inert default.
//
//   // in the .cpp that holds the seam
//   TDicBackup* g_backup = nullptr;
//   QARN_SEAM("SetSquDicBackup", [] { return g_backup == nullptr; });
//
// A services struct registers one probe per member ("MainWindowServices.
// play_sound"), so the check names the member left out.
//
// The probe sits beside the seam's getter, so it is linked whenever a caller
// of the seam is; a seam that nothing in a program calls is not checked
// there, and need not be filled.
//
// Threads: probes register during static initialisation (one thread); the
// list is read afterwards on any thread. Probes must not block.
#pragma once

#include <string>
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

}  // namespace seams

#define QARN_SEAM_CAT2(a, b) a##b
#define QARN_SEAM_CAT(a, b) QARN_SEAM_CAT2(a, b)
// QARN_SEAM(name, probe): registers the seam `name` (a string literal) with
// `probe`, a function or capture-less lambda answering true at the default.
#define QARN_SEAM(name, probe) \
    static const ::seams::Registrar QARN_SEAM_CAT(qarn_seam_registrar_, __LINE__)(name, probe)
