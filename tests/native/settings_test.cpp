// The settings tables, defaults, version test and derived values.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "workstation/settings.h"

// Row i of settingsDwordTable must carry the i-th name and default below, because rows are also
// reached by position: the next test writes row 22, the left edge of the temperature target
// rectangle.
TEST(SettingsTable, RowsInStoreOrderWithDefaults)
{
    struct Row {
        const wchar_t* name;
        uint32_t defaultValue;
    };
    const Row expected[] = {
        {L"Y16 Palette", 4}, {L"Capture Delay", 0}, {L"WindowPosX", 20}, {L"WindowPosY", 20},
        {L"Palette Auto Range", 1}, {L"Display Spine", 0}, {L"Display Difference Arrows", 0},
        {L"Display Hot Zone Regions", 0}, {L"Display Difference Percentage", 0},
        {L"Display Temperature Target", 1}, {L"Hot Zone Offset", 2}, {L"Hot Zone Width", 30},
        {L"Hot Zone Multiplier", 50}, {L"Hot Zone Algorithm", 0}, {L"Arrow Palette Base", 0},
        {L"Arrow Percent to Palette Multiplier", 50}, {L"Display Target Value High", 0},
        {L"Display Target Value Low", 0}, {L"Display Target Value Avg", 0}, {L"Display Comparison Target", 0},
        {L"Display Delta Values", 0}, {L"Temperature Scale", 1}, {L"Temperature Target Rect - Left", 90},
        {L"Temperature Target Rect - Top", 20}, {L"Temperature Target Rect - Right", 100},
        {L"Temperature Target Rect - Bottom", 30}, {L"Comparison Target - X", 90}, {L"Comparison Target - Y", 60},
        {L"Save To File Reminder", 1}, {L"Exam Type", 2}, {L"Test Background", 0}, {L"White Cold Pixel", 0},
        {L"Hide Patient Info", 0}, {L"Timestamp", 1}, {L"Skip ISP Check", 0}, {L"Show Comparison", 0},
    };
    // ASSERT stops the test here if the count differs, so the loop never reads past either
    // 36-entry array.
    ASSERT_EQ(settingsDwordCount, 36u);
    for (size_t i = 0; i < 36; i++) {
        EXPECT_STREQ(settingsDwordTable[i].name, expected[i].name) << "row " << i;
        EXPECT_EQ(settingsDwordTable[i].defaultValue, expected[i].defaultValue) << "row " << i;
    }

    // The first eight text rows are checked by name and capacity; ASSERT_GE allows the table to
    // hold further rows after them.
    const wchar_t* textNames[] = {L"Palette Base", L"Palette Max", L"Body Temperature Minimum",
                                  L"File Save Location", L"Clock GUID", L"PInfo Name", L"PInfo EmailAddress",
                                  L"PInfo Phone"};
    const uint32_t capacities[] = {16, 16, 16, 260, 34, 64, 128, 24};
    ASSERT_GE(settingsStringCount, 8u);
    for (size_t i = 0; i < 8; i++) {
        EXPECT_STREQ(settingsStringTable[i].name, textNames[i]);
        EXPECT_EQ(settingsStringTable[i].capacity, capacities[i]);
    }
}

// Writing all ones through row 22's unsigned variable pointer and then reading -1 from
// temperatureTargetRect.left shows that the row points at the signed field itself.
TEST(SettingsTable, TargetRowsBindTheSignedCoordinates)
{
    AppLoadDefaults();
    EXPECT_EQ(temperatureTargetRect.left, 90);
    EXPECT_EQ(temperatureTargetRect.bottom, 30);
    EXPECT_EQ(comparisonTarget.y, 60);
    *settingsDwordTable[22].variable = 0xFFFFFFFFu;
    EXPECT_EQ(temperatureTargetRect.left, -1);
    // Restores the defaults so the overwritten coordinate does not reach later tests, which share
    // these globals.
    AppLoadDefaults();
}

// After a reset the practitioner name and e-mail survive, the save path is emptied, the clock GUID
// is regenerated, and numeric and text settings return to their table defaults.
TEST(AppLoadDefaults, ResetsEverythingButThePractitionerFields)
{
    std::wcscpy(pinfoName, L"Dr. Ada Moss");
    std::wcscpy(pinfoEmailAddress, L"ada@clinic.example");
    std::wcscpy(lastSavePath, L"C:\\Exams\\");
    std::wcscpy(clockGuid, L"00");
    std::wcscpy(paletteBaseStr, L"11");
    paletteIndex = 2;
    hotZoneWidth = 7;

    AppLoadDefaults();

    EXPECT_STREQ(pinfoName, L"Dr. Ada Moss");
    EXPECT_STREQ(pinfoEmailAddress, L"ada@clinic.example");
    EXPECT_STREQ(lastSavePath, L"");
    // A fresh GUID is 32 characters, each an upper-case hex digit, so it has no braces or dashes
    // and the placeholder written above cannot remain.
    EXPECT_EQ(std::wcslen(clockGuid), 32u);
    for (size_t i = 0; clockGuid[i]; i++)
        EXPECT_TRUE(std::wcschr(L"0123456789ABCDEF", clockGuid[i])) << "upper-case hex digits only";
    // Defaults hold one decimal in the palette texts; the two-decimal form comes from
    // formatPaletteTextsForSave, as the palette test below shows.
    EXPECT_STREQ(paletteBaseStr, L"20.0");
    EXPECT_STREQ(paletteMaxStr, L"40.0");
    EXPECT_STREQ(bodyTemperatureMinimumStr, L"29.44");
    EXPECT_EQ(paletteIndex, 4u);
    EXPECT_EQ(hotZoneWidth, 30u);
}

// Versions are compared as whole strings, not as numbers: 1.0.2 against 1.0.25 is a mismatch in
// both directions, even though one is a prefix of the other.
TEST(SettingsVersion, ComparesTheWholeTextExactly)
{
    struct Case {
        const wchar_t* stored;
        const wchar_t* running;
        bool same;
    } cases[] = {
        {L"1.0.25", L"1.0.25", true},
        {L"1.0.24", L"1.0.25", false},
        {L"1.0.25", L"1.0.2", false},
        {L"1.0.2", L"1.0.25", false},
        {L"0.0", L"1.0.25", false},
        {L"", L"", true},  // an unreadable version text never matches a stored one
        {L"0.0", L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settingsVersionMatches(c.stored, c.running), c.same) << (const void*)c.stored;
}

// The raw threshold is hundredths of a degree plus 27315, truncated: 29.44 gives 2944 + 27315 =
// 30259. Only a leading number is read, so leading spaces are skipped, trailing junk is ignored,
// and unparsable or empty text gives 0.0, which is raw 27315.
TEST(DerivedSettings, DecimalConversionAndRawThreshold)
{
    struct Case {
        const wchar_t* text;
        double celsius;
        uint16_t raw;
    } cases[] = {
        {L"29.44", 29.44, 30259},
        {L"32.3", 32.3, 30544},  // 3229.9999999999995 truncates to 3229
        {L"  26.0xyz", 26.0, 29915},
        {L"abc", 0.0, 27315},
        {L"", 0.0, 27315},
        {L"-300", -300.0, (uint16_t)(27315 - 30000)},  // wraps modulo 65536
        {L"1e300", 1e300, 27315},  // out of 32-bit range: defined, not undefined behaviour
    };
    for (const auto& c : cases) {
        // The text must be set before computeDerivedSettings, which derives both the Celsius value
        // and the raw threshold from it.
        std::wcscpy(bodyTemperatureMinimumStr, c.text);
        computeDerivedSettings();
        EXPECT_DOUBLE_EQ(bodyTemperatureMinimumC, c.celsius);
        EXPECT_EQ(bodyTemperatureMinimumRaw, c.raw) << bodyTemperatureMinimumC;
    }
    // Reset so the odd texts written above do not reach later tests.
    AppLoadDefaults();
}

// The palette step is the range divided by 256: (40 - 20) / 256 = 0.078125.
TEST(DerivedSettings, PaletteStepAndSavedTexts)
{
    std::wcscpy(paletteBaseStr, L"20");
    std::wcscpy(paletteMaxStr, L"40");
    computeDerivedSettings();
    EXPECT_DOUBLE_EQ(paletteStepC, 0.078125);
    formatPaletteTextsForSave();
    EXPECT_STREQ(paletteBaseStr, L"20.00");
    EXPECT_STREQ(paletteMaxStr, L"40.00");

    // A value whose two-decimal text would not fit keeps its own text.
    std::wcscpy(paletteMaxStr, L"1e300");
    computeDerivedSettings();
    formatPaletteTextsForSave();
    EXPECT_STREQ(paletteMaxStr, L"1e300");
    AppLoadDefaults();
}

// Indexes 0 through 5 pass unchanged; any higher value, including all ones, becomes 5.
TEST(PaletteIndex, OutOfRangeBecomesVelmora)
{
    for (uint32_t stored : {0u, 4u, 5u, 6u, 9u, 0xFFFFFFFFu}) {
        paletteIndex = stored;
        clampPaletteIndex();
        EXPECT_EQ(paletteIndex, stored <= 5 ? stored : 5u);
    }
}

// The arguments are the buffer, the characters read and the capacity. A zero inside the read part
// ends the text, a short read without a zero counts its characters, and a full buffer with no zero
// gives -1.
TEST(StoredText, AValueFillingItsBufferCountsAsMissing)
{
    wchar_t full[4] = {L'a', L'b', L'c', L'd'};
    wchar_t fits[4] = {L'a', L'b', L'c', 0};
    wchar_t shortRead[4] = {L'a', L'b', 0, 0};
    EXPECT_EQ(storedTextLength(full, 4, 4), -1);
    EXPECT_EQ(storedTextLength(fits, 4, 4), 3);
    EXPECT_EQ(storedTextLength(shortRead, 2, 4), 2);  // stored without its zero
    EXPECT_EQ(storedTextLength(shortRead, 0, 4), 0);
}
