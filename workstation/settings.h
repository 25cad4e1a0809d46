// The workstation's preferences: 36 numbers and 8 texts, each bound to one
// program variable that the rest of the system reads directly. Two tables list
// them; every load, save and reset walks the tables in order, so a setting
// exists exactly when it has a row. This file is the portable half (variables,
// tables, defaults, the version test, derived values); the registry I/O and the
// controls live in win/settingsStore.
#pragma once

#include <cstddef>
#include <cstdint>

#include "workstation/appState.h"

struct TargetRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Numeric settings (rows of settingsDwordTable, in table order).
extern uint32_t paletteIndex;
extern uint32_t captureDelay;
extern uint32_t windowPosX;
extern uint32_t windowPosY;
extern uint32_t paletteAutoRange;
extern uint32_t displaySpine;
extern uint32_t displayDifferenceArrows;
extern uint32_t displayHotZoneRegions;
extern uint32_t displayDifferencePercentage;
extern uint32_t displayTemperatureTarget;
extern uint32_t hotZoneOffset;
extern uint32_t hotZoneWidth;
extern uint32_t hotZoneMultiplier;
extern uint32_t hotZoneAlgorithm;
extern uint32_t arrowPaletteBase;
extern uint32_t arrowPaletteMultiplier;
extern uint32_t displayTargetHigh;
extern uint32_t displayTargetLow;
extern uint32_t displayTargetAvg;
extern uint32_t displayComparisonTarget;
extern uint32_t displayDeltaValues;
extern uint32_t temperatureScale;
extern TargetRect temperatureTargetRect;
extern SensorPoint comparisonTarget;
extern uint32_t saveToFileReminder;
extern uint32_t examType;
extern uint32_t testBackground;
extern uint32_t whiteColdPixel;
extern uint32_t hidePatientInfo;
extern uint32_t timestamp;
extern uint32_t skipIspCheck;
extern uint32_t showComparison;

const uint32_t HOTZONE_AVERAGE_ALL = 0;
const uint32_t HOTZONE_AVERAGE_WARMEST_10 = 1;
const uint32_t HOTZONE_WARMEST_PIXEL = 2;

const uint32_t EXAM_FULL_SPINE = 0;
const uint32_t EXAM_CERVICAL_SPINE = 1;
const uint32_t EXAM_RAW = 2;

// Text settings (rows of settingsStringTable). Capacities include the zero.
const size_t PALETTE_TEXT_CHARS = 16;
const size_t SAVE_PATH_CHARS = 260;
const size_t CLOCK_GUID_CHARS = 34;
extern wchar_t paletteBaseStr[PALETTE_TEXT_CHARS];
extern wchar_t paletteMaxStr[PALETTE_TEXT_CHARS];
extern wchar_t bodyTemperatureMinimumStr[PALETTE_TEXT_CHARS];
extern wchar_t lastSavePath[SAVE_PATH_CHARS];
extern wchar_t clockGuid[CLOCK_GUID_CHARS];
extern wchar_t pinfoName[64];
extern wchar_t pinfoEmailAddress[128];
extern wchar_t pinfoPhone[24];

// Values derived from the texts (applySettingsToDialog and the Advanced
// Settings dialog write them).
extern double paletteBaseC;
extern double paletteMaxC;
extern double paletteStepC;
extern double bodyTemperatureMinimumC;
extern uint16_t bodyTemperatureMinimumRaw;

struct DwordSetting {
    const wchar_t* name;
    uint32_t* variable;
    uint32_t defaultValue;
};

struct StringSetting {
    const wchar_t* name;
    wchar_t* variable;
    uint32_t capacity;
    const wchar_t* defaultValue;
};

extern DwordSetting settingsDwordTable[];
extern const size_t settingsDwordCount;
extern StringSetting settingsStringTable[];
extern const size_t settingsStringCount;

// The registry key under HKEY_CURRENT_USER. Tests point it at a key of their own.
extern const wchar_t* settingsKeyPath;
extern const wchar_t* const SETTINGS_KEY_PATH;

// Completes row "Skip ISP Check" from the variable's initial value; runs once
// among the static initialisers.
void initSettingsDwordTable();

// Puts every row's default into its variable. Touches no control.
void AppLoadDefaults();

// True when the stored "AppVersion" text equals the running version exactly
// (case-sensitive, same length).
bool settingsVersionMatches(const wchar_t* stored, const wchar_t* running);

// The standard C-locale decimal value of a text: leading blanks, sign, digits,
// "." and exponent; the rest is ignored; no number gives 0.
double decimalValue(const wchar_t* text);

// Palette base, maximum and step, body minimum and its raw threshold, from the
// text settings.
void computeDerivedSettings();

// The raw threshold in hundredths of a kelvin: Celsius x 100 truncated toward
// zero to 32 bits, plus 27315, kept modulo 65536.
uint16_t bodyMinimumRawFromCelsius(double celsius);

// An out-of-range palette index becomes Velmora (5).
void clampPaletteIndex();

// Test Background is on (1) or off (0); any other stored value, from an exam
// file or the registry, is taken as off.
void clampTestBackground();

// Re-makes the palette texts from their values with two decimals, as saved.
void formatPaletteTextsForSave();

// Length of a text read from the store into a buffer of `capacity` characters,
// of which `charsRead` were filled; -1 when the value fills the buffer without a
// terminating zero (it is then treated as missing and the default applies).
long storedTextLength(const wchar_t* text, size_t charsRead, size_t capacity);
