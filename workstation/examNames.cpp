// Exam file names. The patient fields become part of the proposed file name,
// so they are checked for the characters a Windows file name cannot hold; with
// the path separators among them, a proposed name can never leave the folder it
// is saved in. Path work here treats both "\" and "/" (and a drive's ":") as
// the end of the folder part.
#include "workstation/examNames.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include "workstation/appState.h"

const wchar_t* const INVALID_CHARACTER_CAPTION = L"Invalid character entered...";

namespace {

const wchar_t* const INVALID_FIELD_FORMATS[PATIENT_FIELD_COUNT] = {
    L"The [ Last Name ] field contains an invalid character.\n\n%ls\n\n%ls",
    L"The [ First Name ] field contains an invalid character.\n\n%ls\n\n%ls",
    L"The [ ID # ] field contains an invlaid character.\n\n%ls\n\n%ls",
    L"The [ Region ] field contains an invalid character.\n\n%ls\n\n%ls",
};

const wchar_t* const INVALID_CHARACTER_LIST =
    L"List of invalid characters:\n"
    L"< (less than)\n"
    L"> (greater than)\n"
    L": (colon)\n"
    L"\" (double quote)\n"
    L"/ (forward slash)\n"
    L"| (vertical bar or pipe)\n"
    L"? (question mark)\n"
    L"* (asterisk)";

const wchar_t* const INVALID_CHARACTER_HINT = L"Select OK to edit and remove the invalid character.";

// All or nothing: the text needs size() + 1 characters for its terminating zero. For example,
// "abc" fits outChars 4, but with 3 the result is an empty text and false. With outChars 0 nothing
// is written at all.
bool copyOut(const std::wstring& text, wchar_t* out, size_t outChars)
{
    if (outChars == 0)
        return false;
    if (text.size() >= outChars) {
        out[0] = 0;
        return false;
    }
    text.copy(out, text.size());
    out[text.size()] = 0;
    return true;
}

// Stops at `capacity`, so a field array with no zero byte is never read past its end.
std::wstring boundedText(const wchar_t* text, size_t capacity)
{
    size_t n = 0;
    while (n < capacity && text[n] != 0)
        ++n;
    return std::wstring(text, n);
}

// Only A to Z are folded, so letters outside ASCII must match exactly.
wchar_t foldAscii(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool isSeparator(wchar_t c)
{
    // The colon counts so that in "C:name" the file name starts after the drive's ":".
    return c == L'\\' || c == L'/' || c == L':';
}

// Index just past the folder part (0 when the path has none).
size_t fileNameStart(const std::wstring& path)
{
    // Scans from the end, so the last separator wins: "C:\a\b.kelvo" gives 5, the index of "b".
    for (size_t i = path.size(); i > 0; --i) {
        if (isSeparator(path[i - 1]))
            return i;
    }
    return 0;
}

// Index of the file name's last "." (npos when the file name has none).
size_t extensionStart(const std::wstring& path)
{
    size_t name = fileNameStart(path);
    size_t dot = path.rfind(L'.');
    // A dot in the folder part, as in "d.v1\file", is not an extension, so the result is npos.
    if (dot == std::wstring::npos || dot < name)
        return std::wstring::npos;
    return dot;
}

std::wstring twoDigits(unsigned value)
{
    wchar_t buffer[16];
    // "%02u" pads only to two digits: 7 gives "07", but 123 stays "123". Sixteen characters hold
    // any 32-bit unsigned value.
    std::swprintf(buffer, 16, L"%02u", value);
    return buffer;
}

} // namespace

bool patientFieldIsValid(const wchar_t* text, size_t capacity)
{
    // Reading stops at `capacity` or at the zero, so an empty text is valid.
    for (size_t i = 0; i < capacity && text[i] != 0; ++i) {
        wchar_t c = text[i];
        // Control characters below 0x20 and DEL are rejected as well as the listed characters.
        if (c < 0x20 || c == 0x7F)
            return false;
        switch (c) {
        case L'<': case L'>': case L':': case L'"': case L'/':
        case L'\\': case L'|': case L'?': case L'*':
            return false;
        default:
            break;
        }
    }
    return true;
}

void makeInvalidFieldMessage(int field, wchar_t* out, size_t outChars)
{
    if (outChars == 0)
        return;
    // A field outside 0 to PATIENT_FIELD_COUNT - 1 yields an empty message rather than indexing
    // past INVALID_FIELD_FORMATS.
    if (field < 0 || field >= PATIENT_FIELD_COUNT) {
        out[0] = 0;
        return;
    }
    // Each format takes the list first and the hint second, in this argument order.
    int n = std::swprintf(out, outChars, INVALID_FIELD_FORMATS[field], INVALID_CHARACTER_LIST,
                          INVALID_CHARACTER_HINT);
    // A negative result means the text did not fit; the last character is zeroed so the buffer
    // still ends in a terminator.
    if (n < 0)
        out[outChars - 1] = 0;
}

bool makeProposedName(const wchar_t* lastName, const wchar_t* firstName, const wchar_t* id,
                      const wchar_t* region, const ExamTime& time, wchar_t* out, size_t outChars)
{
    // Each field is read only up to its own capacity. Empty fields still leave their "_"
    // separators.
    std::wstring name = boundedText(lastName, PATIENT_NAME_CHARS) + L"_"
        + boundedText(firstName, PATIENT_NAME_CHARS) + L"_"
        + boundedText(id, PATIENT_ID_CHARS) + L"_"
        + boundedText(region, PATIENT_REGION_CHARS) + L"_"
        + twoDigits(time.year) + twoDigits(time.month) + twoDigits(time.day) + L"_"
        + twoDigits(time.hour) + twoDigits(time.minute) + twoDigits(time.second);
    return copyOut(name, out, outChars);
}

bool endsWithIgnoringCase(const wchar_t* text, const wchar_t* suffix)
{
    size_t n = std::wcslen(text);
    size_t m = std::wcslen(suffix);
    // A suffix longer than the text cannot match. Otherwise only the last m characters of the text
    // are compared.
    if (m > n)
        return false;
    for (size_t i = 0; i < m; ++i) {
        if (foldAscii(text[n - m + i]) != foldAscii(suffix[i]))
            return false;
    }
    return true;
}

bool samePathIgnoringCase(const wchar_t* a, const wchar_t* b)
{
    size_t i = 0;
    for (; a[i] != 0 && b[i] != 0; ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    }
    // Both texts must end at the same index, so a mere prefix does not count as the same path.
    return a[i] == b[i];
}

bool examPathForFilter(const wchar_t* chosen, uint32_t filterIndex, wchar_t* out, size_t outChars)
{
    std::wstring path(chosen);
    // Under FILTER_ALL or any other index, the chosen name passes through unchanged.
    if (filterIndex == FILTER_KELVO) {
        if (!endsWithIgnoringCase(chosen, L".kelvo"))
            path += L".kelvo";
    } else if (filterIndex == FILTER_Y16) {
        if (!endsWithIgnoringCase(chosen, L".y16"))
            path += L".y16";
    }
    return copyOut(path, out, outChars);
}

bool makeBmpFileName(const wchar_t* examPath, wchar_t* out, size_t outChars, wchar_t* stem, size_t stemChars)
{
    std::wstring path(examPath);
    size_t dot = extensionStart(path);
    if (dot != std::wstring::npos)
        path.resize(dot);
    // The stem's own fit is not reported; only `out` decides the return value.
    if (stem != nullptr)
        copyOut(path, stem, stemChars);
    return copyOut(path + L".bmp", out, outChars);
}

bool folderOfPath(const wchar_t* path, wchar_t* out, size_t outChars)
{
    std::wstring text(path);
    // Keeps everything up to and including the last separator, or returns an empty text when there
    // is none.
    return copyOut(text.substr(0, fileNameStart(text)), out, outChars);
}

const wchar_t* fileNameOfPath(const wchar_t* path)
{
    return path + fileNameStart(path);
}

bool baseNameOfPath(const wchar_t* path, wchar_t* out, size_t outChars)
{
    std::wstring text(path);
    size_t name = fileNameStart(text);
    size_t dot = extensionStart(text);
    // With no extension the name runs to the end. "a\b.c.kelvo" gives "b.c".
    size_t end = (dot == std::wstring::npos) ? text.size() : dot;
    return copyOut(text.substr(name, end - name), out, outChars);
}
