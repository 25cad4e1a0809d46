// Field handling and texts of the exam e-mail: trimming, the address check,
// escaping, the subject and body texts, the reversed "Clock GUID", and the
// encodings under them (base64, hex, UTF-8).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workstation/mailCodec.h"
#include "workstation/mailSettings.h"
#include "workstation/mailText.h"

// Checks the text helpers behind the exam e-mail: base64 (whole and split into lines), strict hex
// reading, wide text to UTF-8, trimming, the single-address check, HTML escaping, the subject and
// HTML body builders, the reversed Clock GUID and the port parser. Each test is independent and
// touches no shared state. Most tests are tables of input and expected output run in a loop, with
// the input streamed into the failure message. This first test compares base64Encode with the
// standard vectors, including padding for one and two leftover bytes.
TEST(MailCodec, Base64MatchesTheStandardVectors)
{
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    // The length comes from std::string, so the empty case passes size 0 and must give empty text,
    // not padding.
    for (const auto& c : cases)
        EXPECT_EQ(base64Encode(c.plain, std::string(c.plain).size()), c.encoded) << c.plain;

    // 0xFB 0xFF 0xBF splits into the 6-bit groups 62, 63, 62, 63, which are the two
    // non-alphanumeric digits of the alphabet.
    const unsigned char high[] = {0xFB, 0xFF, 0xBF};
    EXPECT_EQ(base64Encode(high, 3), "+/+/");
}

TEST(MailCodec, Base64LinesAreAtMost76CharactersAndJoinToTheWhole)
{
    // 57 bytes encode to exactly 76 characters (57 / 3 * 4), so 56, 57 and 58 test the break just
    // before, at and just after a full line; 114 is two full lines and 1000 spans many.
    for (size_t size : {size_t(0), size_t(1), size_t(56), size_t(57), size_t(58), size_t(114),
                        size_t(1000)}) {
        std::vector<unsigned char> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(i * 37 + 11);
        std::string lines = base64EncodeLines(bytes.data(), size);
        std::string joined;
        size_t start = 0;
        // Each line must end in CRLF and hold at most 76 characters; with the CRLFs stripped, the
        // lines must give back the unsplit encoding.
        while (start < lines.size()) {
            size_t end = lines.find("\r\n", start);
            ASSERT_NE(end, std::string::npos) << "every line ends with CRLF";
            EXPECT_LE(end - start, 76u);
            // The first LF after the line start must be the one right after the CR, so no LF
            // stands alone inside a line.
            EXPECT_EQ(lines.find('\n', start), end + 1) << "no bare LF";
            joined += lines.substr(start, end - start);
            start = end + 2;
        }
        EXPECT_EQ(joined, base64Encode(bytes.data(), size)) << size;
    }
}

TEST(MailCodec, HexTextIsReadOnlyWhenWhollyHex)
{
    std::vector<uint8_t> bytes;
    // Upper and lower case hex digits are both read.
    EXPECT_TRUE(hexDecode(L"00fFa5", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0xFF, 0xA5}));
    // Empty text is valid and gives zero bytes.
    EXPECT_TRUE(hexDecode(L"", bytes));
    EXPECT_TRUE(bytes.empty());
    // Odd length, a non-hex letter, a blank, a line feed and non-ASCII characters are all refused.
    for (const wchar_t* bad : {L"ABC", L"0G", L"12 34", L"12\n", L"\x0661\x0662"}) {
        // Prefilling three bytes proves that a refused text clears the output rather than leaving
        // old content.
        bytes.assign(3, 7);
        EXPECT_FALSE(hexDecode(bad, bytes)) << bad;
        EXPECT_TRUE(bytes.empty());
    }
    // A null pointer is refused, not read as empty text.
    EXPECT_FALSE(hexDecode(nullptr, bytes));
}

TEST(MailCodec, WideTextBecomesUtf8)
{
    EXPECT_EQ(wideToUtf8(L"Abc"), "Abc");
    EXPECT_EQ(wideToUtf8(L"M\u00fcller"), "M\xC3\xBCller");
    EXPECT_EQ(wideToUtf8(L"\u20AC"), "\xE2\x82\xAC");
    // U+1F600 as a surrogate pair (Windows) or one code point (Linux).
    std::wstring emoji;
    if (sizeof(wchar_t) == 2) {
        emoji += static_cast<wchar_t>(0xD83D);
        emoji += static_cast<wchar_t>(0xDE00);
    } else {
        emoji += static_cast<wchar_t>(0x1F600);
    }
    // Both forms must give the same four UTF-8 bytes, so the converter must join a surrogate pair
    // into one code point.
    EXPECT_EQ(wideToUtf8(emoji), "\xF0\x9F\x98\x80");
    std::wstring lone(1, static_cast<wchar_t>(0xD800));
    // An unpaired high surrogate becomes U+FFFD (EF BF BD), and the character after it is still
    // converted.
    EXPECT_EQ(wideToUtf8(lone + L"x"), "\xEF\xBF\xBDx");
}

TEST(MailText, OnlyLeadingBlanksTabsAndLineFeedsAreTrimmed)
{
    const struct {
        const wchar_t* typed;
        const wchar_t* kept;
    } cases[] = {
        {L"Ann Lee", L"Ann Lee"},
        {L"  \t\nAnn Lee  ", L"Ann Lee  "},  // trailing blanks stay
        {L" \t \t", L""},                    // blanks and tabs only: required-field case
        {L"", L""},
        {L"\r\nAnn", L"\r\nAnn"},            // a carriage return is not trimmed
        {L"\x00A0" L"Ann", L"\x00A0" L"Ann"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimLeadingBlanks(c.typed), c.kept) << c.typed;
    // A null pointer gives empty text.
    EXPECT_EQ(trimLeadingBlanks(nullptr), L"");
}

TEST(MailText, AddressLosesBlanksAtBothEndsButStillMustBeOneAddress)
{
    const struct {
        const wchar_t* typed;
        const wchar_t* sent;
        bool accepted;
    } cases[] = {
        {L"ann@clinic.example ", L"ann@clinic.example", true},
        {L" \t\nann@clinic.example\t \t", L"ann@clinic.example", true},
        {L" \t ", L"", false},  // the required-field case
        {L"ann@clinic.example\n", L"ann@clinic.example\n", false},
        {L"ann@clinic.example \r\n ", L"ann@clinic.example \r\n", false},
        {L"ann@clinic.example, bob@elsewhere.example ", L"ann@clinic.example, bob@elsewhere.example", false},
        {L"Ann <ann@clinic.example> ", L"Ann <ann@clinic.example>", false},
        {L"ann @clinic.example ", L"ann @clinic.example", false},
        {L"ann@clinic.example\x00A0", L"ann@clinic.example\x00A0", false},
    };
    // At the start blanks, tabs and LFs go; at the end only blanks and tabs go. A trailing LF or
    // CR therefore stays and makes the address fail the check.
    for (const auto& c : cases) {
        const std::wstring sent = trimAddressBlanks(c.typed);
        EXPECT_EQ(sent, c.sent) << c.typed;
        EXPECT_EQ(isSingleMailAddress(sent), c.accepted) << c.typed;
    }
    // A null pointer gives empty text.
    EXPECT_EQ(trimAddressBlanks(nullptr), L"");
}

TEST(MailText, TheSenderMustBeOneAddress)
{
    for (const wchar_t* good : {L"ann@clinic.example", L"a.b+c@x.y", L"A_1@host"})
        EXPECT_TRUE(isSingleMailAddress(good)) << good;
    // Every refused case adds something beyond a bare local@domain address: a list, a display
    // name, quoting, a comment, an IP literal, non-ASCII, an embedded blank, or a CR, LF or tab.
    for (const wchar_t* bad : {
             L"", L"ann", L"@clinic.example", L"ann@", L"ann@@x", L"a@b@c",
             L"ann@x, bob@y", L"Ann <ann@x>", L"ann@x\r\nRCPT TO:<eve@y>", L"ann@x\n",
             L"ann @x", L"ann@x ", L"ann@x;bob@y", L"\"a\"@x", L"a\\b@x", L"a(c)@x",
             L"a@[1.2.3.4]", L"\u00e4nn@x", L"ann@x\t"}) {
        EXPECT_FALSE(isSingleMailAddress(bad)) << bad;
    }
}

TEST(MailText, HtmlEscapingCoversTheFiveSpecialCharacters)
{
    // The apostrophe is written as the numeric reference &#39;.
    EXPECT_EQ(htmlEscape(L"a&b<c>d\"e'f"), L"a&amp;b&lt;c&gt;d&quot;e&#39;f");
    // Escaping is not idempotent: the ampersand of an existing entity is escaped again, so text
    // must be escaped only once.
    EXPECT_EQ(htmlEscape(L"&amp;"), L"&amp;amp;");
    EXPECT_EQ(htmlEscape(L"plain"), L"plain");
}

TEST(MailText, SubjectHasTwoBlanksBeforeEmailAndNoLineBreaks)
{
    EXPECT_EQ(emailSubject(L"Ann Lee", L"ann@clinic.example"),
              L"Kelvo Pratitioner Results -- name: Ann Lee  email: ann@clinic.example");
    // CR and LF in the name each become a blank, so the subject stays one header line whatever the
    // name holds.
    EXPECT_EQ(emailSubject(L"Ann\r\nBcc: eve@x", L"a@b"),
              L"Kelvo Pratitioner Results -- name: Ann  Bcc: eve@x  email: a@b");
}

TEST(MailText, BodyCarriesEveryFieldEscapedInItsPlace)
{
    EmailBodyFields f;
    f.name = L"Ann <Lee>";
    f.address = L"ann@clinic.example";
    f.phone = L"";
    f.patientLastName = L"O'Brien";
    f.patientFirstName = L"Jo & Co";
    f.patientId = L"ID\"7";
    f.patientRegion = L"Lumbar";
    f.note = L"line one\r\nline <two>";
    f.version = L"1.0.25";
    // Every field is HTML-escaped, the CR LF in the note becomes two blanks, and an empty phone
    // still gets its label. The markup is matched character for character, so any change to the
    // template must change this text too.
    EXPECT_EQ(emailHtmlBody(f),
              L"<b>Practitioner Name:</b> Ann &lt;Lee&gt;<p><b>Pratitioner Email:</b> "
              L"ann@clinic.example</p><b>Practitioner Phone Number:</b> <p><b> Patient Last "
              L"Name : </b> O&#39;Brien</p><p><b> Patient First Name : </b> Jo &amp; Co</p>"
              L"<p><b>Patient ID : </b> ID&quot;7</p><p><b>Region : </b> Lumbar</p><p><b>Notes "
              L": </b> line one  line &lt;two&gt;</p><b>sw ver: </b> 1.0.25</p>");
}

TEST(MailText, BodyIsNotCutWhenEscapingMakesItLong)
{
    EmailBodyFields f;
    // Every field at its longest, of characters that escaping lengthens most.
    f.name = std::wstring(63, L'&');
    f.address = std::wstring(127, L'"');
    f.phone = std::wstring(23, L'"');
    f.patientLastName = std::wstring(31, L'"');
    f.patientFirstName = std::wstring(31, L'"');
    f.patientId = std::wstring(15, L'"');
    f.patientRegion = std::wstring(31, L'"');
    f.note = std::wstring(199, L'"');
    f.version = L"1.0.25";
    // '&' escapes to 5 characters and '"' to 6: 63 * 5 + 457 * 6 = 3057 characters of fields
    // alone, so the builder must not cut the body at a fixed size.
    std::wstring body = emailHtmlBody(f);
    std::wstring quotes;
    for (int i = 0; i < 199; ++i)
        quotes += L"&quot;";
    EXPECT_GT(body.size(), 3000u);
    // The whole escaped note must survive, directly followed by its closing tag.
    EXPECT_NE(body.find(quotes + L"</p>"), std::wstring::npos);
    // The last 30 characters are exactly the version line, so nothing was cut at the end.
    EXPECT_EQ(body.substr(body.size() - 30), L"</p><b>sw ver: </b> 1.0.25</p>");
}

TEST(MailText, ClockGuidIsReadBackwards)
{
    // The result is the same characters in reverse order; the second argument is the capacity of
    // the setting being read.
    EXPECT_EQ(clockGuidCipherHex(L"150E343152F5CF774627CC0025CFEE05", 34),
              L"50EEFC5200CC726477FC5F251343E051");
    // Empty text and a null pointer both give empty text.
    EXPECT_EQ(clockGuidCipherHex(L"", 34), L"");
    EXPECT_EQ(clockGuidCipherHex(nullptr, 34), L"");
    // A setting without its terminating zero is read up to its capacity only.
    wchar_t full[4] = {L'A', L'B', L'C', L'D'};
    EXPECT_EQ(clockGuidCipherHex(full, 4), L"DCBA");
    // The work buffer holds 39 characters and the zero.
    std::wstring longText(50, L'1');
    longText[0] = L'F';
    // Only the first 39 of the 50 characters (the 'F' and 38 ones) are reversed, so the 'F' ends
    // the result; the larger capacity of 60 does not lift that limit.
    EXPECT_EQ(clockGuidCipherHex(longText.c_str(), 60), std::wstring(38, L'1') + L"F");
}

TEST(MailSettings, PortTextIsReadStrictly)
{
    EXPECT_EQ(mailPortNumber(L"587"), 587);
    EXPECT_EQ(mailPortNumber(L"1"), 1);
    EXPECT_EQ(mailPortNumber(L"65535"), 65535);
    // Only plain decimal digits from 1 to 65535 are read; zero, larger values, leading zeros,
    // signs, blanks and trailing text all give 0, as a null pointer does.
    for (const wchar_t* bad : {L"", L"0", L"65536", L"99999", L"000587", L"58 7", L"-1", L"587x", L"+587"})
        EXPECT_EQ(mailPortNumber(bad), 0) << bad;
    EXPECT_EQ(mailPortNumber(nullptr), 0);
}
