// GetSpecialFolder: the user's well-known folders by their classic folder
// ids (CSIDL values kept in settings and callers), mapped to the XDG
// folders: desktop, documents, music, pictures, videos and templates from
// the user-dirs file; application data from $XDG_CONFIG_HOME, local data
// from $XDG_DATA_HOME, the cache from $XDG_CACHE_HOME, the profile from
// $HOME. Nothing is created; an id without a counterpart, or a folder that
// does not exist, gives the empty text.
//
// Threads: any thread (reads the environment and the user-dirs file).
#pragma once

#include "foundation/strings.h"

enum : int {
    kCsidlDesktop = 0x00,
    kCsidlPersonal = 0x05,
    kCsidlMyMusic = 0x0D,
    kCsidlMyVideo = 0x0E,
    kCsidlDesktopDirectory = 0x10,
    kCsidlFonts = 0x14,
    kCsidlTemplates = 0x15,
    kCsidlAppData = 0x1A,
    kCsidlLocalAppData = 0x1C,
    kCsidlInternetCache = 0x20,
    kCsidlMyPictures = 0x27,
    kCsidlProfile = 0x28,
};

// The folder with a trailing '/'; empty when unknown.
__tnstrW GetSpecialFolder(int csidl);
