// TDllLoader: run-time binding of one optional shared library. A subclass
// names the library and lists its entry points (BindFunctions); the base
// loads the library on first use, counts its users, binds the entry points
// once, and frees the library when the last user lets go.
//
// Library names: a name such as "nkfu.dll" or "QNAPIU.DLL" stands for the
// file "lib<name>.so" in lower case (a ".dll" extension is dropped; a name
// that already ends in ".so" is kept). A bare name is looked for only in the
// folder of the module that holds this code (the executable, or the shared
// library it is linked into), never in the current folder or the system's
// search path; a full path names its folder itself.
//
// Lifecycle: not loaded (handle null) <-> loaded (handle set, entry points
// bound, at least one user). Every successful Load is paired with one
// Unload. The destructor waits for the remaining users in 100 ms steps with
// a trace each step, at most ReleaseWaitSteps() steps (5 s by default); when
// users remain after that the library is left loaded rather than pulled from
// under them.
//
// Threads: handle and count change only under the loader's lock; loading
// and BindFunctions run inside it, so a concurrent Load waits and then finds
// the library bound. Entry points are called without the lock.
#pragma once

#include <mutex>
#include <string>

#include "foundation/strings.h"

class TDllLoader {
public:
    TDllLoader() = default;
    virtual ~TDllLoader();
    TDllLoader(const TDllLoader&) = delete;
    TDllLoader& operator=(const TDllLoader&) = delete;

    // Makes the library available to one more user; false when it cannot be
    // loaded or lacks a required entry point (the count is then unchanged).
    bool Load(const char16_t* name);
    // Gives one user back; true only when this call freed the library. A
    // user that may still unload while the loader is being destroyed calls
    // TDllLoader::Unload (the subclass part is gone by then).
    virtual bool Unload();
    // Called once right after loading: binds the entry points and answers
    // whether the required ones were found. The base answers true.
    virtual bool BindFunctions();

    bool IsLoaded() const;
    int Users() const;
    const __tnstrW& FileName() const { return file_name; }
    int ReleaseWaitSteps() const { return release_wait_steps; }
    void SetReleaseWaitSteps(int steps) { release_wait_steps = steps; }

    // The file that Load(name) opens.
    static std::string LibraryPath(const char16_t* name);
    // The folder (with a trailing '/') of the module that holds this code.
    static std::string ModuleFolder();

protected:
    // The address of an exported name of the loaded library, or null.
    void* GetProc(const char* name) const;
    template <typename F>
    bool Bind(F*& entry, const char* name) const {
        entry = reinterpret_cast<F*>(GetProc(name));
        return entry != nullptr;
    }

    void* handle = nullptr;
    int user_count = 0;
    mutable std::recursive_mutex lock;
    __tnstrW file_name;

private:
    int release_wait_steps = 50;
};
