// TDicAutoConfigBuilder: turns one stored dictionary group into a
// configuration file ("qnsetup.ini" in the temporary folder, Build) and
// then into a distribution package (MakePackage): a zip whose entries are
// stored under bare names in this order - the configuration, the read-me,
// the delivered dictionaries, their ".irg" and ".twl" companions, the added
// files. Before Build the wizard fills upgradeKey, version, dicUrl,
// copyright, readMePath (full path), addFiles (full paths, or bare names of
// files in the SWD folder), dicStates and fontKinds.
//
// The configuration never holds empty values, nor the group's CompPolicy
// and LangProc (a group installs with the receiver's own). MakePackage
// writes the archive out before it answers, so a package reported as made
// is complete; one that fails is dropped whole, never left half written.
//
// Ownership: owns its zip writer; the temporary configuration goes with the
// object. Threads: the GUI thread.
#pragma once

#include <memory>

#include "wizards/dic_auto_config.h"

class TZip;

class TDicAutoConfigBuilder : public TDicAutoConfigCommon {
public:
    TDicAutoConfigBuilder();
    ~TDicAutoConfigBuilder() override;

    bool Build(const char16_t* config_name, int group_index);
    bool MakePackage(const char16_t* package_path);

    std::unique_ptr<TZip> zip;
    __tnstrW failedFile;
    tnstrW_vec dicPaths;

private:
    bool AddToPackage(const char16_t* path, const char16_t* shown_name);
    void RemoveEmptyValues();
};
