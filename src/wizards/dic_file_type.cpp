/*
 * Passes the call on to the converter unchanged; the assertion keeps both headers' constants
 * equal.
 */
#include "wizards/dic_file_type.h"

#include "conversion/file_types.h"

static_assert(kWizardTypeConfig == kTypeConfig && kWizardTypeUnknown == kTypeUnknown);

int WizardDicFileType(const char16_t* path, int* second) { return GetDicFileTypeEx(path, second); }
