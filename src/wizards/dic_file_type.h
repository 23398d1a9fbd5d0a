// The type of a file offered to the dictionary wizard's add path, kept in
// a unit of its own: the converter's format header and the engine's error
// codes cannot meet in one translation unit.
#pragma once

// GetDicFileTypeEx (conversion/file_types.h): 0 native, 26 a configuration
// file, -1 not recognised (`second` 0 when a native file of a type the
// engine does not support), any other a convertible format.
int WizardDicFileType(const char16_t* path, int* second);
inline constexpr int kWizardTypeNative = 0;
inline constexpr int kWizardTypeConfig = 26;
inline constexpr int kWizardTypeUnknown = -1;
