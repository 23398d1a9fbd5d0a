// The pop-up search's options: one process-wide record of what the search
// considers, what the pop-up window shows and how it behaves, and three
// values of the Popup Search Window. The record lives in the profile
// section "PSWindow", or in the active group's own key when that group
// keeps its own pop-up settings (bit kUniqPopup of its Uniq bits); the
// three values always live in "PSWindow".
//
// Threads: GUI thread only (the record is process-wide and not locked).
#pragma once

#include <cstdint>

class TRegKey;

struct TPopupOptions {
    bool CaseSearch = false;
    bool Suffix = true;
    bool Umlaut = false;
    bool Deutch = false;
    bool Longest = true;
    bool Level = true;
    bool Pron = true;
    bool Exp = false;
    bool Object = true;
    bool Play = true;
    bool TTSPlay = false;
    bool FixWidth = false;
    bool FixPos = false;
    bool ToFront = true;
    bool SetFocus = true;
    uint8_t reserved15 = 0;
    int32_t Alpha = 244;  // 255 opaque
    uint32_t reserved20 = 0;
};

struct TPopupSearchWindowSettings {
    int Delay = 500;  // ms
    bool ClickSearch = false;
    int WordNum = 20;
};

inline constexpr int kUniqPopup = 0x200;

// Display flags of the pop-up windows.
inline constexpr uint32_t kDispTranslation = 0x1;
inline constexpr uint32_t kDispExample = 0x2;
inline constexpr uint32_t kDispLevel = 0x4;
inline constexpr uint32_t kDispPron = 0x8;
inline constexpr uint32_t kDispObject = 0x400;
inline constexpr uint32_t kDispPlay = 0x800000;
inline constexpr uint32_t kDispTTS = 0x20000000;

TPopupOptions& PopupOptions();
TPopupSearchWindowSettings& PopupSearchWindowSettings();

// The language processor's flags for a pop-up search (callers add theirs).
uint32_t GetPopupSearchFlags(const TPopupOptions& options);
uint32_t GetPopupDisplayFlags(const TPopupOptions& options);
uint32_t GetPopupSearchFlags();
uint32_t GetPopupDisplayFlags();

// The key the record is read from and written to: the group's key (given
// by its owner; may be null) when its Uniq bits hold kUniqPopup, else
// "PSWindow". Missing values keep what the record holds.
void LoadPopupOptions(TPopupOptions& options, TRegKey* group_key, int group_uniq);
void SavePopupOptions(const TPopupOptions& options, TRegKey* group_key, int group_uniq);
void LoadPopupSearchWindowSettings(TPopupSearchWindowSettings& settings);
void SavePopupSearchWindowSettings(const TPopupSearchWindowSettings& settings);
