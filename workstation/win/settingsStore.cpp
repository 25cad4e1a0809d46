// See settingsStore.h.
#include "workstation/win/settingsStore.h"

#include <shlobj.h>

#include <cwchar>
#include <initializer_list>

#include "imaging/palette.h"
#include "imaging/win/paletteLegend.h"
#include "resources/resource.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"
#include "workstation/win/displayOptions.h"

// Reads a text value into a buffer of `capacity` characters. False when the
// value is missing, too large, or fills the buffer without a terminating zero.
static bool readText(HKEY key, const wchar_t* name, wchar_t* text, size_t capacity)
{
    // The value is read into a zeroed scratch buffer, so a failed or oversized read leaves text
    // untouched; only a checked length is copied across.
    wchar_t* buffer = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, capacity * sizeof(wchar_t)));
    if (buffer == nullptr)
        return false;
    DWORD bytes = static_cast<DWORD>(capacity * sizeof(wchar_t));
    bool ok = false;
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &bytes) == ERROR_SUCCESS) {
        // storedTextLength gets the characters actually returned and the capacity, -1 meaning
        // rejected; text[length] takes the zero, so an accepted length lies below capacity.
        long length = storedTextLength(buffer, bytes / sizeof(wchar_t), capacity);
        if (length >= 0) {
            wmemcpy(text, buffer, length);
            text[length] = 0;
            ok = true;
        }
    }
    HeapFree(GetProcessHeap(), 0, buffer);
    return ok;
}

void loadSettings()
{
    HKEY key;
    // With no settings key, as before any save, every setting takes its default.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, settingsKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        AppLoadDefaults();
        return;
    }

    wchar_t storedVersion[APP_VERSION_CHARS] = {};
    if (!readText(key, L"AppVersion", storedVersion, APP_VERSION_CHARS))
        wcscpy(storedVersion, L"0.0");

    // After a version change the stored values are dropped for defaults, except the save folder,
    // which is read back as before.
    if (!settingsVersionMatches(storedVersion, appVersion)) {
        AppLoadDefaults();
        readText(key, L"File Save Location", lastSavePath, SAVE_PATH_CHARS);
        RegCloseKey(key);
        return;
    }

    // A DWORD row takes the stored value only when exactly four bytes come back; a missing or
    // wrongly sized value takes the row default.
    for (size_t i = 0; i < settingsDwordCount; i++) {
        const DwordSetting& row = settingsDwordTable[i];
        DWORD value = 0;
        DWORD bytes = sizeof(value);
        if (RegQueryValueExW(key, row.name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &bytes) == ERROR_SUCCESS
            && bytes == sizeof(value))
            *row.variable = value;
        else
            *row.variable = row.defaultValue;
    }
    clampTestBackground();
    for (size_t i = 0; i < settingsStringCount; i++) {
        const StringSetting& row = settingsStringTable[i];
        // A failed read takes the default unless the default is the variable itself, which then
        // keeps its contents; the copy stops at capacity - 1 characters plus the zero.
        if (!readText(key, row.name, row.variable, row.capacity) && row.defaultValue != row.variable) {
            wcsncpy(row.variable, row.defaultValue, row.capacity - 1);
            row.variable[row.capacity - 1] = 0;
        }
    }
    RegCloseKey(key);
}

void saveSettings(HWND mainWindow)
{
    formatPaletteTextsForSave();

    // GetDlgItemInt reads the edit box as unsigned; text that is not a number gives 0.
    captureDelay = GetDlgItemInt(mainWindow, IDC_CAPTURE_DELAY, nullptr, FALSE);
    TsDbg(1, L"captureDelay: %d\n", (int)captureDelay);

    RECT rect;
    // left and top are stored as unsigned: x = -8 becomes 4294967288 and turns back into -8
    // through startProgram's int cast.
    if (GetWindowRect(mainWindow, &rect)) {
        windowPosX = static_cast<uint32_t>(rect.left);
        windowPosY = static_cast<uint32_t>(rect.top);
    }
    TsDbg(1, L"windowPos: %d, %d\n", (int)windowPosX, (int)windowPosY);

    HKEY key;
    // The key is opened or made; if that fails nothing is saved and nothing is reported.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, settingsKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;

    RegSetValueExW(key, L"AppVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(appVersion), 100);
    for (size_t i = 0; i < settingsDwordCount; i++) {
        const DwordSetting& row = settingsDwordTable[i];
        DWORD value = *row.variable;
        RegSetValueExW(key, row.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    }
    for (size_t i = 0; i < settingsStringCount; i++) {
        const StringSetting& row = settingsStringTable[i];
        // Each string is cut at capacity - 1 characters and terminated in place, so the size
        // passed is characters plus one zero: a 4-character path is written as 10 bytes.
        size_t length = wcsnlen(row.variable, row.capacity - 1);
        row.variable[length] = 0;
        RegSetValueExW(key, row.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(row.variable),
                       static_cast<DWORD>((length + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
}

// CSIDL_PERSONAL is the user's documents folder; a trailing backslash is added, and if the lookup
// fails the zeroed folder leaves just "\".
void defaultSavePath(HWND hWnd, wchar_t* path, size_t capacity)
{
    wchar_t folder[MAX_PATH] = {};
    SHGetFolderPathW(hWnd, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_DEFAULT, folder);
    swprintf(path, capacity, L"%ls\\", folder);
}

static void setCheck(HWND hWnd, int id, bool checked)
{
    SendDlgItemMessageW(hWnd, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Ordered by palette index: paletteIndex 0 checks the grayscale radio and 5 the last one.
static const int PALETTE_RADIOS[PALETTE_COUNT] = {
    IDC_PALETTE_GRAYSCALE, IDC_PALETTE_FUSION, IDC_PALETTE_GLOBOW,
    IDC_PALETTE_RAINBOW, IDC_PALETTE_IRON_BLACK, IDC_PALETTE_VELMORA,
};

void applySettingsToDialog(HWND hWnd)
{
    computeDerivedSettings();

    // Every palette radio is cleared first, and the index is clamped before it indexes
    // PALETTE_RADIOS.
    for (int id : PALETTE_RADIOS)
        setCheck(hWnd, id, false);
    clampPaletteIndex();
    setCheck(hWnd, PALETTE_RADIOS[paletteIndex], true);
    currentPalette = paletteForIndex(paletteIndex);

    // These radios are cleared here so that exactly one exam type and one scale end up checked
    // further down.
    for (int id : {IDC_EXAM_FULL_SPINE, IDC_EXAM_CERVICAL_SPINE, IDC_EXAM_RAW, IDC_CELSIUS, IDC_FAHRENHEIT})
        setCheck(hWnd, id, false);

    displayPaletteLegend(hWnd);

    const struct {
        int id;
        const uint32_t* setting;
    } checkBoxes[] = {
        {IDC_DISPLAY_SPINE, &displaySpine},
        {IDC_DISPLAY_DIFFERENCE_ARROWS, &displayDifferenceArrows},
        {IDC_DISPLAY_HOT_ZONE_REGIONS, &displayHotZoneRegions},
        {IDC_DISPLAY_DIFFERENCE_PERCENTAGE, &displayDifferencePercentage},
        {IDC_DISPLAY_TARGET_HIGH, &displayTargetHigh},
        {IDC_DISPLAY_TARGET_LOW, &displayTargetLow},
        {IDC_DISPLAY_TARGET_AVG, &displayTargetAvg},
        {IDC_DISPLAY_COMPARISON_TARGET, &displayComparisonTarget},
        {IDC_DISPLAY_DELTA_VALUES, &displayDeltaValues},
        {IDC_SAVE_TO_FILE_REMINDER, &saveToFileReminder},
        {IDC_HIDE_PATIENT_INFO, &hidePatientInfo},
    };
    for (const auto& box : checkBoxes)
        setCheck(hWnd, box.id, *box.setting == 1);

    // temperatureScale 0 is Celsius and any other value Fahrenheit; an examType that is neither
    // spine exam shows as raw.
    setCheck(hWnd, temperatureScale == 0 ? IDC_CELSIUS : IDC_FAHRENHEIT, true);
    setCheck(hWnd, examType == EXAM_FULL_SPINE ? IDC_EXAM_FULL_SPINE
                   : examType == EXAM_CERVICAL_SPINE ? IDC_EXAM_CERVICAL_SPINE : IDC_EXAM_RAW, true);

    SetDlgItemInt(hWnd, IDC_CAPTURE_DELAY, captureDelay, FALSE);

    const struct {
        int id;
        const wchar_t* text;
        int capacity;
    } patientEdits[] = {
        {IDC_PATIENT_LAST_NAME, patientLastName, PATIENT_NAME_CHARS},
        {IDC_PATIENT_FIRST_NAME, patientFirstName, PATIENT_NAME_CHARS},
        {IDC_PATIENT_ID, patientId, PATIENT_ID_CHARS},
        {IDC_PATIENT_REGION, patientRegion, PATIENT_REGION_CHARS},
    };
    for (const auto& edit : patientEdits) {
        // Typing and pasting stop where the field ends: a save keeps exactly
        // what the practitioner sees.
        SendDlgItemMessageW(hWnd, edit.id, EM_SETLIMITTEXT, edit.capacity - 1, 0);
        SetDlgItemTextW(hWnd, edit.id, edit.text);
        // With hidePatientInfo 1 the fields show asterisks; a zero character shows plain text
        // again.
        SendDlgItemMessageW(hWnd, edit.id, EM_SETPASSWORDCHAR, hidePatientInfo == 1 ? L'*' : 0, 0);
    }

    // An empty save folder becomes the documents folder before it is logged and shown.
    if (lastSavePath[0] == 0)
        defaultSavePath(hWnd, lastSavePath, SAVE_PATH_CHARS);
    TsDbg(1, L"save folder: %ls\n", lastSavePath);
    displaySaveFolder(hWnd);
}
