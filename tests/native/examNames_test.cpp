// Exam file names: the patient-field check, the proposed name, the extension
// rules of the three filters and the picture's name beside an exam.
#include "workstation/examNames.h"

#include <gtest/gtest.h>

#include <string>

#include "workstation/appState.h"

namespace {

TEST(ExamNames, PatientFieldCheck)
{
    struct Case { const wchar_t* text; bool valid; };
    const Case cases[] = {
        {L"", true}, {L"Smith", true}, {L"O'Brien-Jones", true}, {L"M\u00fcller", true},
        {L"..", true}, {L"Anne Marie", true}, {L"L4.5", true},
        {L"Jo<e", false}, {L"Jo>e", false}, {L"C:", false}, {L"\"q\"", false},
        {L"a/b", false}, {L"..\\..\\x", false}, {L"a|b", false}, {L"why?", false},
        {L"st*r", false}, {L"tab\there", false}, {L"line\nfeed", false},
        {L"\x1f", false}, {L"del\x7f", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, patientFieldIsValid(c.text, 32)) << std::wstring(c.text).size();
}

// The second argument is a capacity in characters. The check stops at the capacity or at a zero,
// whichever comes first.
TEST(ExamNames, PatientFieldCheckStopsAtTheCapacity)
{
    // A buffer without a zero is looked at only up to its capacity.
    const wchar_t unterminated[4] = {L'a', L'b', L'c', L'd'};
    EXPECT_TRUE(patientFieldIsValid(unterminated, 4));
    const wchar_t badAfter[6] = {L'a', L'b', L'c', L'd', L'<', 0};
    // With capacity 4 the check ends before the '<' at index 4 and gives true. With capacity 6 it
    // reaches the '<' and gives false.
    EXPECT_TRUE(patientFieldIsValid(badAfter, 4));
    EXPECT_FALSE(patientFieldIsValid(badAfter, 6));
}

// The message puts the field's label in brackets, then a fixed list of forbidden characters. The
// full text is compared only for the last name; the other fields are checked by their opening
// line.
TEST(ExamNames, InvalidFieldMessages)
{
    wchar_t text[2048];
    makeInvalidFieldMessage(PATIENT_FIELD_LAST_NAME, text, 2048);
    EXPECT_EQ(std::wstring(L"The [ Last Name ] field contains an invalid character.\n\n"
                           L"List of invalid characters:\n< (less than)\n> (greater than)\n: (colon)\n"
                           L"\" (double quote)\n/ (forward slash)\n| (vertical bar or pipe)\n"
                           L"? (question mark)\n* (asterisk)\n\n"
                           L"Select OK to edit and remove the invalid character."),
              text);
    makeInvalidFieldMessage(PATIENT_FIELD_FIRST_NAME, text, 2048);
    EXPECT_EQ(0u, std::wstring(text).find(L"The [ First Name ] field contains an invalid character.\n\n"));
    makeInvalidFieldMessage(PATIENT_FIELD_ID, text, 2048);
    EXPECT_EQ(0u, std::wstring(text).find(L"The [ ID # ] field contains an invlaid character.\n\n"));
    makeInvalidFieldMessage(PATIENT_FIELD_REGION, text, 2048);
    EXPECT_EQ(0u, std::wstring(text).find(L"The [ Region ] field contains an invalid character.\n\n"));
}

TEST(ExamNames, ProposedName)
{
    wchar_t name[260];
    // The name joins the four texts with underscores. Then come the first, second and fourth time
    // fields, an underscore, and the fifth to seventh fields. The third and eighth fields (6 and
    // 999) do not appear.
    ExamTime t{2024, 3, 6, 2, 9, 5, 3, 999};
    ASSERT_TRUE(makeProposedName(L"last", L"first", L"17", L"back", t, name, 260));
    EXPECT_STREQ(L"last_first_17_back_20240302_090503", name);

    ExamTime none{};
    ASSERT_TRUE(makeProposedName(L"", L"", L"", L"", none, name, 260));
    // Each number is padded to at least two digits, so zero fields give "000000". The empty texts
    // still leave four underscores.
    EXPECT_STREQ(L"____000000_000000", name);

    // Out-of-range parts (an imported file may carry them) print whole.
    ExamTime odd{65535, 13, 9, 40, 25, 61, 99, 0};
    // Padding never cuts a number: 65535, 13 and 40 print as "655351340".
    ASSERT_TRUE(makeProposedName(L"a", L"b", L"c", L"d", odd, name, 260));
    EXPECT_STREQ(L"a_b_c_d_655351340_256199", name);

    // Too small a buffer gives no name rather than a cut one.
    EXPECT_FALSE(makeProposedName(L"last", L"first", L"17", L"back", t, name, 20));
    EXPECT_STREQ(L"", name);
}

// examPathForFilter appends the filter's extension unless the name already ends with it, compared
// ignoring case. Any other extension, or a trailing dot, stays and gets the new one added.
// FILTER_ALL keeps the name as chosen.
TEST(ExamNames, ExtensionRulesOfTheFilters)
{
    struct Case { const wchar_t* chosen; uint32_t filter; const wchar_t* path; };
    const Case cases[] = {
        {L"C:\\x\\exam", FILTER_KELVO, L"C:\\x\\exam.kelvo"},
        {L"C:\\x\\EXAM.KELVO", FILTER_KELVO, L"C:\\x\\EXAM.KELVO"},
        {L"C:\\x\\exam.y16", FILTER_KELVO, L"C:\\x\\exam.y16.kelvo"},
        {L"C:\\x\\exam.kelvo.", FILTER_KELVO, L"C:\\x\\exam.kelvo..kelvo"},
        {L"C:\\x\\scan", FILTER_Y16, L"C:\\x\\scan.y16"},
        {L"C:\\x\\scan.Y16", FILTER_Y16, L"C:\\x\\scan.Y16"},
        {L"C:\\x\\scan.kelvo", FILTER_Y16, L"C:\\x\\scan.kelvo.y16"},
        {L"C:\\x\\scan.raw", FILTER_ALL, L"C:\\x\\scan.raw"},
        {L"C:\\x\\scan", FILTER_ALL, L"C:\\x\\scan"},
    };
    for (const Case& c : cases) {
        wchar_t path[260];
        ASSERT_TRUE(examPathForFilter(c.chosen, c.filter, path, 260));
        EXPECT_STREQ(c.path, path);
    }
    // A name that would not fit once the extension is added is refused.
    std::wstring longName = L"C:\\" + std::wstring(252, L'n');
    wchar_t path[260];
    EXPECT_FALSE(examPathForFilter(longName.c_str(), FILTER_KELVO, path, 260));
    EXPECT_TRUE(examPathForFilter(longName.c_str(), FILTER_Y16, path, 260));
}

// makeBmpFileName drops the file name's last extension, looking only after the last separator of
// either slash kind. It writes the stem and appends ".bmp". Dots in folder names are left alone.
TEST(ExamNames, PictureBesideTheExam)
{
    struct Case { const wchar_t* exam; const wchar_t* stem; const wchar_t* bmp; };
    const Case cases[] = {
        {L"C:\\x\\scan.raw", L"C:\\x\\scan", L"C:\\x\\scan.bmp"},
        {L"C:\\exam.data\\last_first_17_back_20240302_090503.kelvo",
         L"C:\\exam.data\\last_first_17_back_20240302_090503",
         L"C:\\exam.data\\last_first_17_back_20240302_090503.bmp"},
        {L"C:\\exam.data\\noext", L"C:\\exam.data\\noext", L"C:\\exam.data\\noext.bmp"},
        {L"C:\\x\\exam.y16.kelvo", L"C:\\x\\exam.y16", L"C:\\x\\exam.y16.bmp"},
        {L"D:/mixed.dir/a", L"D:/mixed.dir/a", L"D:/mixed.dir/a.bmp"},
        {L"C:\\x\\pic.BMP", L"C:\\x\\pic", L"C:\\x\\pic.bmp"},
    };
    for (const Case& c : cases) {
        wchar_t bmp[260], stem[260];
        ASSERT_TRUE(makeBmpFileName(c.exam, bmp, 260, stem, 260));
        EXPECT_STREQ(c.stem, stem);
        EXPECT_STREQ(c.bmp, bmp);
    }
    // Only a name ending in .bmp makes the picture's name the exam's own.
    wchar_t bmp[260];
    // Without a stem buffer only the picture name is made. It equals the exam path ignoring case
    // only when the exam already ends in .bmp. For ".bmpx" the result is "pic.bmp", which differs.
    makeBmpFileName(L"C:\\x\\pic.BMP", bmp, 260);
    EXPECT_TRUE(samePathIgnoringCase(L"C:\\x\\pic.BMP", bmp));
    makeBmpFileName(L"C:\\x\\pic.bmpx", bmp, 260);
    EXPECT_FALSE(samePathIgnoringCase(L"C:\\x\\pic.bmpx", bmp));
}

// folderOfPath keeps the text up to and including the last backslash, or empty text when there is
// none. baseNameOfPath drops the folder and the last extension only. fileNameOfPath returns what
// follows the last backslash or colon, or the whole text.
TEST(ExamNames, FolderAndBaseName)
{
    wchar_t out[260];
    ASSERT_TRUE(folderOfPath(L"C:\\Exams\\May\\a.kelvo", out, 260));
    EXPECT_STREQ(L"C:\\Exams\\May\\", out);
    ASSERT_TRUE(folderOfPath(L"a.kelvo", out, 260));
    EXPECT_STREQ(L"", out);
    ASSERT_TRUE(baseNameOfPath(L"C:\\Exams\\May\\last_first.kelvo", out, 260));
    EXPECT_STREQ(L"last_first", out);
    ASSERT_TRUE(baseNameOfPath(L"C:\\Exams.d\\raw", out, 260));
    EXPECT_STREQ(L"raw", out);
    ASSERT_TRUE(baseNameOfPath(L"C:\\x\\exam.y16.kelvo", out, 260));
    EXPECT_STREQ(L"exam.y16", out);
    EXPECT_STREQ(L"exam.y16.kelvo", fileNameOfPath(L"C:\\x\\exam.y16.kelvo"));
    EXPECT_STREQ(L"a.bmp", fileNameOfPath(L"C:a.bmp"));
    EXPECT_STREQ(L"raw", fileNameOfPath(L"raw"));
}

} // namespace
