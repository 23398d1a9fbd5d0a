// The local copies of shared internet dictionaries, as the installer and
// the builder of dictionary packages use them: opening (or making) a copy
// and its two extended-header values, "qarn-inet-url" (the server address)
// and "qarn-inet-anonymous" (1: used without login). The copy's file name
// is MakeTempDicName (dictionary/shared_dic_client.h).
//
// Ownership: OpenTempDic hands out one reference of the shared dictionary
// object, given back with CloseTempDic. Threads: as the dictionary object.
#pragma once

#include "foundation/strings.h"

class Qarn;
class QarnBase;

// Opens the copy at `path` for writing; a missing copy is created empty
// (type 9, the default language), with `address` as its server address when
// one is given. A copy that cannot be opened or is damaged is made anew -
// only when the name ends in ".nd", so that no other file is ever replaced.
// Null when it cannot be had.
Qarn* OpenTempDic(const char16_t* path, const char16_t* address);
void CloseTempDic(Qarn* dic);

bool ReadInetUrlProperty(QarnBase* dic, __tnstrW& out);
bool WriteInetUrlProperty(QarnBase* dic, const char16_t* address);
bool WriteInetAnonymousProperty(QarnBase* dic, bool anonymous);
