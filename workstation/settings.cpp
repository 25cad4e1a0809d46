// Settings tables, defaults and derived values; see settings.h.
#include "workstation/settings.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

#include "workstation/debugPrint.h"
#include "workstation/mailSettings.h"

uint32_t paletteIndex = 4;
uint32_t captureDelay = 0;
uint32_t windowPosX = 20;
uint32_t windowPosY = 20;
uint32_t paletteAutoRange = 1;
uint32_t displaySpine = 0;
uint32_t displayDifferenceArrows = 0;
uint32_t displayHotZoneRegions = 0;
uint32_t displayDifferencePercentage = 0;
uint32_t displayTemperatureTarget = 1;
uint32_t hotZoneOffset = 2;
uint32_t hotZoneWidth = 30;
uint32_t hotZoneMultiplier = 50;
uint32_t hotZoneAlgorithm = 0;
uint32_t arrowPaletteBase = 0;
uint32_t arrowPaletteMultiplier = 50;
uint32_t displayTargetHigh = 0;
uint32_t displayTargetLow = 0;
uint32_t displayTargetAvg = 0;
uint32_t displayComparisonTarget = 0;
uint32_t displayDeltaValues = 0;
uint32_t temperatureScale = 1;
TargetRect temperatureTargetRect = {90, 20, 100, 30};
SensorPoint comparisonTarget = {90, 60};
uint32_t saveToFileReminder = 1;
uint32_t examType = 2;
uint32_t testBackground = 0;
uint32_t whiteColdPixel = 0;
uint32_t hidePatientInfo = 0;
uint32_t timestamp = 1;
uint32_t skipIspCheck = 0;
uint32_t showComparison = 0;

wchar_t paletteBaseStr[PALETTE_TEXT_CHARS];
wchar_t paletteMaxStr[PALETTE_TEXT_CHARS];
wchar_t bodyTemperatureMinimumStr[PALETTE_TEXT_CHARS];
wchar_t lastSavePath[SAVE_PATH_CHARS];
wchar_t clockGuid[CLOCK_GUID_CHARS];
wchar_t pinfoName[64];
wchar_t pinfoEmailAddress[128];
wchar_t pinfoPhone[24];

double paletteBaseC = 0.0;
double paletteMaxC = 0.0;
double paletteStepC = 0.0;
double bodyTemperatureMinimumC = 0.0;
uint16_t bodyTemperatureMinimumRaw = 0;

const wchar_t* const SETTINGS_KEY_PATH = L"Software\\Orvandel Inc\\TrivaneTest2";
// Starts at the constant path. Because it is a plain pointer it can be pointed at another key,
// while SETTINGS_KEY_PATH keeps the default.
const wchar_t* settingsKeyPath = SETTINGS_KEY_PATH;

// Lets the signed coordinate fields share the table's uint32_t* rows. The bits pass through
// unchanged, so a coordinate of -5 reads through the row as 4294967291.
static uint32_t* asDword(int32_t* v)
{
    return reinterpret_cast<uint32_t*>(v);
}

// Each row's default equals its variable's initializer above. AppLoadDefaults walks the rows in
// this order.
DwordSetting settingsDwordTable[] = {
    {L"Y16 Palette", &paletteIndex, 4},
    {L"Capture Delay", &captureDelay, 0},
    {L"WindowPosX", &windowPosX, 20},
    {L"WindowPosY", &windowPosY, 20},
    {L"Palette Auto Range", &paletteAutoRange, 1},
    {L"Display Spine", &displaySpine, 0},
    {L"Display Difference Arrows", &displayDifferenceArrows, 0},
    {L"Display Hot Zone Regions", &displayHotZoneRegions, 0},
    {L"Display Difference Percentage", &displayDifferencePercentage, 0},
    {L"Display Temperature Target", &displayTemperatureTarget, 1},
    {L"Hot Zone Offset", &hotZoneOffset, 2},
    {L"Hot Zone Width", &hotZoneWidth, 30},
    {L"Hot Zone Multiplier", &hotZoneMultiplier, 50},
    {L"Hot Zone Algorithm", &hotZoneAlgorithm, 0},
    {L"Arrow Palette Base", &arrowPaletteBase, 0},
    {L"Arrow Percent to Palette Multiplier", &arrowPaletteMultiplier, 50},
    {L"Display Target Value High", &displayTargetHigh, 0},
    {L"Display Target Value Low", &displayTargetLow, 0},
    {L"Display Target Value Avg", &displayTargetAvg, 0},
    {L"Display Comparison Target", &displayComparisonTarget, 0},
    {L"Display Delta Values", &displayDeltaValues, 0},
    {L"Temperature Scale", &temperatureScale, 1},
    {L"Temperature Target Rect - Left", asDword(&temperatureTargetRect.left), 90},
    {L"Temperature Target Rect - Top", asDword(&temperatureTargetRect.top), 20},
    {L"Temperature Target Rect - Right", asDword(&temperatureTargetRect.right), 100},
    {L"Temperature Target Rect - Bottom", asDword(&temperatureTargetRect.bottom), 30},
    {L"Comparison Target - X", asDword(&comparisonTarget.x), 90},
    {L"Comparison Target - Y", asDword(&comparisonTarget.y), 60},
    {L"Save To File Reminder", &saveToFileReminder, 1},
    {L"Exam Type", &examType, 2},
    {L"Test Background", &testBackground, 0},
    {L"White Cold Pixel", &whiteColdPixel, 0},
    {L"Hide Patient Info", &hidePatientInfo, 0},
    {L"Timestamp", &timestamp, 1},
    {L"Skip ISP Check", &skipIspCheck, 0},  // completed by initSettingsDwordTable
    {L"Show Comparison", &showComparison, 0},
};
// Follows the array's size, so a new row needs no count edit. A row inserted before "Skip ISP
// Check" does need SKIP_ISP_CHECK_ROW raised.
const size_t settingsDwordCount = sizeof(settingsDwordTable) / sizeof(settingsDwordTable[0]);

// The PInfo rows use their own buffer as the default, and copyBounded returns at once when source
// and destination are the same, so a reset leaves those texts as they are.
StringSetting settingsStringTable[] = {
    {L"Palette Base", paletteBaseStr, PALETTE_TEXT_CHARS, L"20.0"},
    {L"Palette Max", paletteMaxStr, PALETTE_TEXT_CHARS, L"40.0"},
    {L"Body Temperature Minimum", bodyTemperatureMinimumStr, PALETTE_TEXT_CHARS, L"29.44"},
    {L"File Save Location", lastSavePath, SAVE_PATH_CHARS, L""},
    {L"Clock GUID", clockGuid, CLOCK_GUID_CHARS, MAIL_CLOCK_GUID_DEFAULT},
    // The practitioner's own details have no default: a reset keeps them.
    {L"PInfo Name", pinfoName, 64, pinfoName},
    {L"PInfo EmailAddress", pinfoEmailAddress, 128, pinfoEmailAddress},
    {L"PInfo Phone", pinfoPhone, 24, pinfoPhone},
    // The e-mail relay and account, after the rows above (whose order is kept).
    {L"SMTP Relay Host", mailRelayHost, MAIL_HOST_CHARS, MAIL_RELAY_HOST_DEFAULT},
    {L"SMTP Relay Port", mailRelayPort, MAIL_PORT_CHARS, MAIL_RELAY_PORT_DEFAULT},
    {L"Service Mailbox", mailServiceMailbox, MAIL_MAILBOX_CHARS, MAIL_SERVICE_MAILBOX_DEFAULT},
    {L"Mail Key", mailKeyHex, MAIL_KEY_CHARS, MAIL_KEY_DEFAULT},
    {L"Mail IV", mailIvHex, MAIL_IV_CHARS, MAIL_IV_DEFAULT},
};
const size_t settingsStringCount = sizeof(settingsStringTable) / sizeof(settingsStringTable[0]);

// The index of "Skip ISP Check" in settingsDwordTable, counted from 0. It must move with any row
// inserted or removed above that row, or initSettingsDwordTable overwrites another row's default.
static const size_t SKIP_ISP_CHECK_ROW = 34;

void initSettingsDwordTable()
{
    // skipIspCheck is constant-initialized, so it already holds its initial value when dynamic
    // initialization runs this.
    settingsDwordTable[SKIP_ISP_CHECK_ROW].defaultValue = skipIspCheck;
}

namespace {
struct SettingsTableInit {
    // Runs during dynamic initialization of this file, before main.
    SettingsTableInit() { initSettingsDwordTable(); }
} settingsTableInit;
}

static void copyBounded(wchar_t* dest, const wchar_t* src, size_t capacity)
{
    // Equal pointers mean the row's own buffer is its default, which is left untouched. A capacity
    // of 0 leaves no room even for the terminating zero.
    if (dest == src || capacity == 0)
        return;
    size_t i = 0;
    // Copies at most capacity - 1 characters and always writes the zero. With capacity 16 and a
    // 20-character source, 15 characters are copied and the zero goes at index 15.
    for (; i + 1 < capacity && src[i] != 0; i++)
        dest[i] = src[i];
    dest[i] = 0;
}

void AppLoadDefaults()
{
    TsDbg(1, L"AppLoadDefaults\n");
    for (size_t i = 0; i < settingsDwordCount; i++)
        *settingsDwordTable[i].variable = settingsDwordTable[i].defaultValue;
    for (size_t i = 0; i < settingsStringCount; i++) {
        const StringSetting& row = settingsStringTable[i];
        copyBounded(row.variable, row.defaultValue, row.capacity);
    }
}

bool settingsVersionMatches(const wchar_t* stored, const wchar_t* running)
{
    return std::wcscmp(stored, running) == 0;
}

double decimalValue(const wchar_t* text)
{
    return std::wcstod(text, nullptr);
}

uint16_t bodyMinimumRawFromCelsius(double celsius)
{
    // Example: 30.5 gives 3050 hundredths, and 3050 + 27315 gives 30365.
    double hundredths = std::trunc(celsius * 100.0);
    // Out-of-range values wrap like the 32-bit conversion they stand for,
    // without the undefined behaviour of converting them directly.
    int64_t whole = 0;
    // The bound stays below the int64_t maximum. NaN, an infinity or a larger magnitude leaves
    // whole at 0, which gives 27315.
    if (std::isfinite(hundredths) && std::fabs(hundredths) < 9.2e18)
        whole = static_cast<int64_t>(hundredths);
    uint32_t low32 = static_cast<uint32_t>(whole);
    // Negative values wrap: -300.0 gives -30000, and -30000 + 27315 = -2685, kept modulo 65536 as
    // 62851.
    return static_cast<uint16_t>(low32 + 27315u);
}

void computeDerivedSettings()
{
    paletteBaseC = decimalValue(paletteBaseStr);
    paletteMaxC = decimalValue(paletteMaxStr);
    // Multiplies by 1/256. With the defaults 20.0 and 40.0 the step is 0.078125.
    paletteStepC = (paletteMaxC - paletteBaseC) * 0.00390625;
    TsDbg(1, L"Palette Base: %ls %.2f\n", paletteBaseStr, paletteBaseC);
    TsDbg(1, L"Palette Max: %ls %.2f\n", paletteMaxStr, paletteMaxC);
    TsDbg(1, L"Palette Step: %.2f\n", paletteStepC);
    bodyTemperatureMinimumC = decimalValue(bodyTemperatureMinimumStr);
    TsDbg(1, L"bodyTemperatureMinimumC: %ls %.2f\n", bodyTemperatureMinimumStr, bodyTemperatureMinimumC);
    bodyTemperatureMinimumRaw = bodyMinimumRawFromCelsius(bodyTemperatureMinimumC);
}

void clampPaletteIndex()
{
    // Indexes 0 to 5 are kept, and anything larger becomes 5.
    if (paletteIndex > 5)
        paletteIndex = 5;
}

void clampTestBackground()
{
    if (testBackground != 1)
        testBackground = 0;
}

// A value too large for the 16-character text (a typed "1e300") keeps the text
// it came from rather than a cut-off number.
static void formatTwoDecimals(wchar_t* text, double value)
{
    wchar_t formatted[512];
    // The wide buffer is far larger than the stored text, so the length can be checked before
    // anything is copied. For example, 20.0 gives "20.00", 5 characters, which is copied.
    int n = std::swprintf(formatted, 512, L"%.2f", value);
    // Room for 15 characters plus the zero. A longer result leaves the text as it was.
    if (n > 0 && static_cast<size_t>(n) < PALETTE_TEXT_CHARS)
        copyBounded(text, formatted, PALETTE_TEXT_CHARS);
    TsDbg(1, L"%ls %.2f %d %d\n", text, value, (int)std::wcslen(text), 32);
}

void formatPaletteTextsForSave()
{
    formatTwoDecimals(paletteBaseStr, paletteBaseC);
    formatTwoDecimals(paletteMaxStr, paletteMaxC);
}

long storedTextLength(const wchar_t* text, size_t charsRead, size_t capacity)
{
    // Never looks past the buffer, even when the reported count exceeds it.
    if (charsRead > capacity)
        charsRead = capacity;
    for (size_t i = 0; i < charsRead; i++) {
        if (text[i] == 0)
            return static_cast<long>(i);
    }
    // No terminator among the characters read: usable only when there is
    // room left for one.
    return charsRead + 1 <= capacity ? static_cast<long>(charsRead) : -1;
}
