// mailText.cpp - field checks, subject and HTML body of the exam e-mail.
#include "workstation/mailText.h"

#include <algorithm>
#include <cstdarg>
#include <cwchar>
#include <vector>

// Two %ls slots, filled by emailSubject with the name and then the address, each with its CR and
// LF already replaced by blanks.
static const wchar_t SUBJECT_FORMAT[] = L"Kelvo Pratitioner Results -- name: %ls  email: %ls";

// Nine %ls slots in the order of EmailBodyFields' members, and emailHtmlBody passes its arguments
// in that same order, so a new field needs a slot and an argument at the same position.
static const wchar_t BODY_FORMAT[] =
    L"<b>Practitioner Name:</b> %ls<p><b>Pratitioner Email:</b> %ls</p>"
    L"<b>Practitioner Phone Number:</b> %ls<p><b> Patient Last Name : </b> %ls</p>"
    L"<p><b> Patient First Name : </b> %ls</p><p><b>Patient ID : </b> %ls</p>"
    L"<p><b>Region : </b> %ls</p><p><b>Notes : </b> %ls</p><b>sw ver: </b> %ls</p>";

// Formats into a buffer that grows until the whole text fits: escaped fields
// can be several times longer than typed, and a cut body would be broken HTML.
static std::wstring formatText(const wchar_t* format, ...)
{
    // Starts at 1024 wide characters and doubles on each failed try.
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        va_list args;
        // The argument list is started afresh on every try because vswprintf uses it up.
        va_start(args, format);
        int n = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        // vswprintf gives a negative count, not the size it needs, when the text does not fit, so
        // only a count below the buffer size shows that the whole text was written.
        if (n >= 0 && static_cast<size_t>(n) < buffer.size())
            return std::wstring(buffer.data(), static_cast<size_t>(n));
        // Ten doublings from 1024 reach 1 << 20 characters. A text that still fails at that size,
        // or that fails for another reason such as an encoding error, gives an empty string
        // instead of looping on.
        if (buffer.size() >= (1u << 20))
            return std::wstring();
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring trimLeadingBlanks(const wchar_t* text)
{
    if (text == nullptr)
        return std::wstring();
    // Only blank, tab and LF are skipped; a leading CR stays.
    while (*text == L' ' || *text == L'\t' || *text == L'\n')
        ++text;
    return std::wstring(text);
}

std::wstring trimAddressBlanks(const wchar_t* text)
{
    std::wstring out = trimLeadingBlanks(text);
    while (!out.empty() && (out.back() == L' ' || out.back() == L'\t'))
        out.pop_back();
    return out;
}

std::wstring withoutLineBreaks(const std::wstring& text)
{
    std::wstring out(text);
    // Each character is replaced one for one, so the length is kept and a CRLF pair becomes two
    // blanks.
    std::replace(out.begin(), out.end(), L'\r', L' ');
    std::replace(out.begin(), out.end(), L'\n', L' ');
    return out;
}

std::wstring htmlEscape(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    // A single pass that never rescans its own output, so "a<b" becomes "a&lt;b" and an inserted
    // "&" is never escaped a second time.
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        case L'\'': out += L"&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}

bool isSingleMailAddress(const std::wstring& text)
{
    size_t at = text.find(L'@');
    // Position 0 means an empty local part, and the last position means an empty domain: "@b" and
    // "a@" fail while "a@b" passes.
    if (at == std::wstring::npos || at == 0 || at + 1 >= text.size())
        return false;
    if (text.find(L'@', at + 1) != std::wstring::npos)
        return false;
    for (wchar_t c : text) {
        if (c <= L' ' || c >= 0x7F)
            return false;
        // c is never zero here, since the check above rejects it, so wcschr cannot match the
        // list's terminating zero.
        if (std::wcschr(L",;<>\"\\()[]", c) != nullptr)
            return false;
    }
    return true;
}

std::wstring emailSubject(const std::wstring& name, const std::wstring& address)
{
    // The temporaries from withoutLineBreaks live until the end of this full expression, so their
    // c_str pointers stay valid while formatText reads them.
    return formatText(SUBJECT_FORMAT, withoutLineBreaks(name).c_str(),
                      withoutLineBreaks(address).c_str());
}

static std::wstring bodyField(const std::wstring& text)
{
    return htmlEscape(withoutLineBreaks(text));
}

std::wstring emailHtmlBody(const EmailBodyFields& f)
{
    return formatText(BODY_FORMAT, bodyField(f.name).c_str(), bodyField(f.address).c_str(),
                      bodyField(f.phone).c_str(), bodyField(f.patientLastName).c_str(),
                      bodyField(f.patientFirstName).c_str(), bodyField(f.patientId).c_str(),
                      bodyField(f.patientRegion).c_str(), bodyField(f.note).c_str(),
                      bodyField(f.version).c_str());
}

std::wstring clockGuidCipherHex(const wchar_t* clockGuid, size_t capacity)
{
    const size_t WORK_CHARS = 40;
    std::wstring work;
    if (clockGuid != nullptr) {
        // Copies at most min(capacity, 39) characters and stops at a zero. For example, "abcd"
        // with capacity 2 gives "ab", reversed to "ba". A null pointer gives an empty string.
        for (size_t i = 0; i < capacity && i < WORK_CHARS - 1 && clockGuid[i] != 0; ++i)
            work += clockGuid[i];
    }
    std::reverse(work.begin(), work.end());
    return work;
}
