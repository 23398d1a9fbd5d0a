// GetFileTypeByExtension: the kind of a file linked from an entry by its
// extension (ignoring case), in the numbering entries store: 1 text (the
// extensions of the text-extension list), 2 BMP/DIB, 3 RTF, 4 TIFF, 5 JPEG,
// 6 GIF, 7 sound (wav, mp3, wma, ogg), 8 AVI, 9 MIDI, 11 video (mpg, mpeg,
// mp4, wmv), 12 PNG, 13 HTML, 14 icon, 15 WMF, 16 MAG, 128 LZH, 0 anything
// else or no extension.
//
// Threads: any thread once the text-extension list is set.
#pragma once

// `extension` (without its dot) wins over the path's own when given.
int GetFileTypeByExtension(const char16_t* path, const char16_t* extension);
