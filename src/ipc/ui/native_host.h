// Registration of the browser relay qarn-relay as the native-messaging
// host "com.velmora.qarn", at every start of the DDE service: the
// registry values of both browser families (the default value of the
// host's sub-key names the shipped manifest in the program folder), and
// the manifest files the browsers on this system read, made from the
// shipped "qarn-relay.json" (Mozilla) and "qarn-relay-chrome.json"
// (Chrome, Chromium) with "path" the relay's absolute path:
//   $HOME/.mozilla/native-messaging-hosts/com.velmora.qarn.json
//   $XDG_CONFIG_HOME/google-chrome/NativeMessagingHosts/com.velmora.qarn.json
//   $XDG_CONFIG_HOME/chromium/NativeMessagingHosts/com.velmora.qarn.json
// A manifest is written (temporary file, then rename) only when its text
// changes; one that cannot be written is skipped, the others go on.
//
// Threads: GUI thread (the registry and files are the user's).
#pragma once

#include <string>

inline constexpr const char16_t* kNativeHostName = u"com.velmora.qarn";

void RegisterNativeMessagingHost(const char16_t* key_path, const char16_t* manifest_name);
// Both registry values and the three manifests.
void RegisterNativeMessagingHosts();
// The manifest text for the relay at relay_path, from the shipped one;
// empty when the shipped text is not a JSON object.
std::string MakeHostManifest(const std::string& shipped, const std::string& relay_path);
