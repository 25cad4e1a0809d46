// The exam e-mail as a MIME message and as the DATA block of SMTP: the
// message is read back part by part (headers, HTML, attachment byte for byte),
// every line is checked for CRLF and length, and dot-stuffing is checked on a
// table of texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/common/base64Decode.h"
#include "workstation/mailMime.h"

namespace {

// Splits only on CRLF, so a bare CR or LF stays inside a line, where the check loop in the first
// test catches it. A final CRLF adds no empty last line: "a\r\nb\r\n" gives {"a", "b"}, and empty
// text gives no lines.
std::vector<std::string> splitCrlf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // Steps past both bytes of the CRLF. When the text ends right there, start equals its size
        // and the loop stops without pushing "".
        start = end + 2;
    }
    return lines;
}

// The text between the part header that contains `marker` and the next boundary.
std::string partBody(const std::string& message, const std::string& boundary, const std::string& marker)
{
    size_t header = message.find(marker);
    if (header == std::string::npos)
        return "<no part>";
    // The body starts after the blank line that ends the part header. Its base64 text runs up to
    // the CRLF before the next boundary line, and that CRLF is left out.
    size_t start = message.find("\r\n\r\n", header) + 4;
    size_t end = message.find("\r\n--" + boundary, start);
    // An empty result means the boundary line came straight after the blank line, which is what
    // the empty-attachment test expects.
    return message.substr(start, end - start);
}

// message.attachment points into file's buffer. So file must not grow after construction, and the
// Fixture must outlive every use of the message.
struct Fixture {
    std::vector<uint8_t> file;
    MimeMessage message;
    Fixture()
    {
        // Every byte value, and a run that base64 turns into lines starting with
        // the same characters over and over.
        for (int i = 0; i < 5000; ++i)
            file.push_back(static_cast<uint8_t>(i * 7 % 256));
        message.from = "ann@clinic.example";
        message.to = "exams@orvandel.example";
        // The subject is plain ASCII, so the first test expects it verbatim in the Subject header.
        message.subject = L"Kelvo Pratitioner Results -- name: Ann  email: ann@clinic.example";
        // The u-umlaut checks that the HTML part carries UTF-8: it must read back as C3 BC.
        message.htmlBody = L"<b>Practitioner Name:</b> M\u00fcller &amp; Co";
        message.attachmentName = L"Lee_Ann_20261213.kelvo";
        // 5000 bytes make 1667 base64 groups, 6668 characters, spread over many body lines.
        message.attachment = file.data();
        message.attachmentSize = file.size();
        message.date = "Sun, 13 Dec 2026 18:52:17 +0000";
        message.messageId = "<0011aabb@clinic.example>";
        message.boundary = "=_Boundary_0123456789";
    }
};

}  // namespace

TEST(MailMime, MessageReadsBackWithBodyAndAttachmentIntact)
{
    Fixture f;
    std::string text = buildMimeMessage(f.message);

    // Date must be the first header of the message, not just somewhere in it.
    EXPECT_EQ(text.compare(0, 6, "Date: "), 0);
    EXPECT_NE(text.find("\r\nFrom: ann@clinic.example\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nTo: exams@orvandel.example\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nSubject: Kelvo Pratitioner Results -- name: Ann  email: "
                        "ann@clinic.example\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\nMIME-Version: 1.0\r\n"), std::string::npos);
    EXPECT_NE(text.find("boundary=\"=_Boundary_0123456789\""), std::string::npos);
    EXPECT_NE(text.find("filename=\"Lee_Ann_20261213.kelvo\""), std::string::npos);
    const std::string closing = "\r\n--=_Boundary_0123456789--\r\n";
    // The text must end with the closing delimiter "--boundary--" and its CRLF, with nothing after
    // it.
    EXPECT_EQ(text.substr(text.size() - closing.size()), closing);

    std::string html = base64Decode(partBody(text, f.message.boundary, "Content-Type: text/html"));
    EXPECT_EQ(html, "<b>Practitioner Name:</b> M\xC3\xBCller &amp; Co");
    std::string attached = base64Decode(partBody(text, f.message.boundary, "Content-Disposition: attachment"));
    // ASSERT stops the test on a size mismatch, so memcmp never reads past the decoded string.
    ASSERT_EQ(attached.size(), f.file.size());
    EXPECT_EQ(std::memcmp(attached.data(), f.file.data(), f.file.size()), 0);

    // No line over 78 characters and only printable ASCII, so every non-ASCII byte must have gone
    // into base64 or encoded words.
    for (const std::string& line : splitCrlf(text)) {
        EXPECT_EQ(line.find('\r'), std::string::npos);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_LE(line.size(), 78u) << line;
        for (char c : line)
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "7-bit printable only";
    }
}

TEST(MailMime, EmptyAttachmentStillMakesAWellFormedPart)
{
    Fixture f;
    // The pointer is still set, but with size 0 the attachment part must still appear, with an
    // empty body.
    f.message.attachmentSize = 0;
    std::string text = buildMimeMessage(f.message);
    EXPECT_EQ(partBody(text, f.message.boundary, "Content-Disposition: attachment"), "");
}

TEST(MailMime, NonAsciiHeaderTextBecomesEncodedWordsOfAtMost75)
{
    // Plain ASCII passes through unchanged.
    EXPECT_EQ(encodeHeaderText(L"Plain text"), "Plain text");
    // "=?x?" is ASCII, yet it is encoded anyway because it begins like an encoded word.
    EXPECT_EQ(encodeHeaderText(L"=?x?"), "=?UTF-8?B?PT94Pw==?=");

    std::wstring name;
    for (int i = 0; i < 40; ++i)
        name += L"\u00e9\u20ac";  // 2- and 3-byte sequences, 200 bytes in all
    std::string encoded = encodeHeaderText(L"name: " + name);
    std::string decoded;
    for (const std::string& line : splitCrlf(encoded)) {
        // Continuation lines are folded with one leading space, which is removed before the word
        // is checked.
        std::string word = line[0] == ' ' ? line.substr(1) : line;
        // "=?UTF-8?B?" is 10 characters and "?=" is 2, so at most 63 base64 characters fit. That
        // is 15 whole groups, or 45 bytes per word.
        ASSERT_LE(word.size(), 75u);
        ASSERT_EQ(word.compare(0, 10, "=?UTF-8?B?"), 0);
        ASSERT_EQ(word.substr(word.size() - 2), "?=");
        std::string piece = base64Decode(word.substr(10, word.size() - 12));
        // Each word decodes on its own: it starts on a whole character.
        ASSERT_NE(static_cast<uint8_t>(piece[0]) & 0xC0, 0x80u);
        decoded += piece;
    }
    std::string expected = "name: ";
    for (int i = 0; i < 40; ++i)
        expected += "\xC3\xA9\xE2\x82\xAC";
    EXPECT_EQ(decoded, expected);
}

TEST(MailMime, NonAsciiFileNameUsesEncodedContinuations)
{
    Fixture f;
    // 30 u-umlauts plus a quote force RFC 2231 continuations, with the quote percent-encoded as
    // %22.
    f.message.attachmentName = std::wstring(30, L'\u00fc') + L"\".kelvo";
    std::string text = buildMimeMessage(f.message);
    size_t start = text.find("filename*0*=UTF-8''");
    ASSERT_NE(start, std::string::npos);
    EXPECT_NE(text.find("filename*1*=", start), std::string::npos);
    EXPECT_NE(text.find("%22.kelvo", start), std::string::npos);
    EXPECT_EQ(text.find("filename=\""), std::string::npos);
}

TEST(MailMime, BaseNameOfExamPath)
{
    EXPECT_EQ(fileBaseName(L"C:\\Exams\\Lee.kelvo"), L"Lee.kelvo");
    EXPECT_EQ(fileBaseName(L"/tmp/x/Lee.kelvo"), L"Lee.kelvo");
    EXPECT_EQ(fileBaseName(L"Lee.kelvo"), L"Lee.kelvo");
    // A path that ends in a separator has an empty base name. Both '\\' and '/' count as
    // separators.
    EXPECT_EQ(fileBaseName(L"C:\\Exams\\"), L"");
}

TEST(MailMime, DateFollowsInternetFormat)
{
    // The weekday is given as a number, 0 for Sunday and 1 for Monday. The offset is in minutes:
    // 60 gives +0100, and -330 is 5 h 30 min, so -0530.
    EXPECT_EQ(rfc5322Date(2026, 12, 13, 0, 18, 52, 7, 60), "Sun, 13 Dec 2026 18:52:07 +0100");
    EXPECT_EQ(rfc5322Date(2027, 1, 4, 1, 0, 0, 0, -330), "Mon, 04 Jan 2027 00:00:00 -0530");
}

TEST(MailMime, DataBlockIsDotStuffedWithCrlfAndEndsWithALoneDot)
{
    const struct {
        const char* message;
        const char* block;
    } cases[] = {
        {"", ".\r\n"},
        {"a\r\n", "a\r\n.\r\n"},
        {"a", "a\r\n.\r\n"},
        {".", "..\r\n.\r\n"},
        {"a\r\n.\r\nb\r\n", "a\r\n..\r\nb\r\n.\r\n"},
        {"..x\r\n", "...x\r\n.\r\n"},
        {"a.b\r\n", "a.b\r\n.\r\n"},
        {"a\n.b\rc\r\n", "a\r\n..b\r\nc\r\n.\r\n"},  // bare LF and CR become CRLF
        {"\r\n.\r\n", "\r\n..\r\n.\r\n"},
    };
    // Each case doubles a leading dot on any line, adds a missing final CRLF and appends the lone
    // ".\r\n".
    for (const auto& c : cases)
        EXPECT_EQ(smtpDataBlock(c.message), c.block) << c.message;
}
