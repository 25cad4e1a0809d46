// mailMime.cpp - the exam e-mail as a MIME message and as an SMTP DATA block.
#include "workstation/mailMime.h"

#include <cstdio>

#include "workstation/mailCodec.h"

static bool isPlainHeaderText(const std::wstring& text)
{
    // "=?" is refused too, because a reader would take it as the start of an encoded word; such
    // texts, and texts over 900 characters, go through encoded words instead.
    if (text.size() > 900 || text.find(L"=?") != std::wstring::npos)
        return false;
    for (wchar_t c : text) {
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

std::string encodeHeaderText(const std::wstring& text)
{
    if (isPlainHeaderText(text))
        return std::string(text.begin(), text.end());

    // "=?UTF-8?B?" + 60 base64 characters + "?=" is 72 characters: 45 bytes a
    // word, cut only between whole UTF-8 sequences.
    const size_t BYTES_PER_WORD = 45;
    std::string utf8 = wideToUtf8(text);
    std::string out;
    size_t start = 0;
    while (start < utf8.size()) {
        // A word takes at most 45 bytes, which become 60 base64 characters.
        size_t end = start + BYTES_PER_WORD < utf8.size() ? start + BYTES_PER_WORD : utf8.size();
        // The end moves back over continuation bytes (10xxxxxx) so no word starts inside a
        // sequence, e.g. if byte 45 is the second byte of "é" the word ends at 44; end > start + 1
        // keeps at least one byte in each word.
        while (end < utf8.size() && end > start + 1 && (uint8_t(utf8[end]) & 0xC0) == 0x80)
            --end;
        // Words after the first are folded onto a continuation line that starts with a space.
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + base64Encode(utf8.data() + start, end - start) + "?=";
        start = end;
    }
    return out;
}

std::wstring fileBaseName(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The file name parameter of the attachment: a quoted string for plain names,
// else RFC 2231 percent-encoded UTF-8 in continuation pieces of short lines.
static std::string fileNameParameter(const std::wstring& name)
{
    // A quote or backslash would need escaping inside the quoted string, and an empty name gets no
    // quoted form, so any of these take the encoded form.
    bool plain = !name.empty() && name.size() <= 200;
    for (wchar_t c : name) {
        if (c < 0x20 || c > 0x7E || c == L'"' || c == L'\\')
            plain = false;
    }
    if (plain)
        return " filename=\"" + std::string(name.begin(), name.end()) + "\"";

    static const char HEX[] = "0123456789ABCDEF";
    std::string utf8 = wideToUtf8(name);
    // Starting with one empty piece gives back() something to extend; an empty name yields just
    // "filename*0*=UTF-8''".
    std::vector<std::string> pieces(1);
    for (unsigned char c : utf8) {
        std::string encoded;
        // Letters, digits, ".", "-" and "_" stay as they are; every other UTF-8 byte becomes "%"
        // and two upper-case digits, e.g. a space gives "%20" and "é" gives "%C3%A9".
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
            c == '.' || c == '-' || c == '_') {
            encoded = static_cast<char>(c);
        } else {
            encoded = '%';
            encoded += HEX[c >> 4];
            encoded += HEX[c & 15];
        }
        // A percent triple never splits across pieces.
        if (pieces.back().size() + encoded.size() > 60)
            pieces.emplace_back();
        pieces.back() += encoded;
    }
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Only piece 0 carries the charset and the empty language; later pieces are numbered 1, 2,
        // … and each goes on its own line after ";".
        out += i == 0 ? " filename*0*=UTF-8''" : ";\r\n filename*" + std::to_string(i) + "*=";
        out += pieces[i];
    }
    return out;
}

std::string buildMimeMessage(const MimeMessage& m)
{
    std::string html = wideToUtf8(m.htmlBody);
    std::string out;
    // Base64 grows data by 4/3, CRLFs add about 2 bytes per 57 (roughly size / 28), and 1024
    // covers the headers.
    out.reserve(html.size() * 4 / 3 + m.attachmentSize * 4 / 3 + m.attachmentSize / 28 + 1024);
    // Date, addresses and message ID go in as given; only the subject is encoded here.
    out += "Date: " + m.date + "\r\n";
    out += "From: " + m.from + "\r\n";
    out += "To: " + m.to + "\r\n";
    out += "Subject: " + encodeHeaderText(m.subject) + "\r\n";
    out += "Message-ID: " + m.messageId + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed;\r\n boundary=\"" + m.boundary + "\"\r\n";
    out += "\r\n";
    out += "This is a multi-part message in MIME format.\r\n";
    // Each part opens with "--" and the boundary on its own line; "--boundary--" after the last
    // part closes the body.
    out += "\r\n--" + m.boundary + "\r\n";
    out += "Content-Type: text/html; charset=utf-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "\r\n";
    // The HTML is sent as base64 of its UTF-8, which keeps the message 7-bit.
    out += base64EncodeLines(html.data(), html.size());
    out += "\r\n--" + m.boundary + "\r\n";
    out += "Content-Type: application/octet-stream\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment;\r\n" + fileNameParameter(m.attachmentName) + "\r\n";
    out += "\r\n";
    out += base64EncodeLines(m.attachment, m.attachmentSize);
    out += "\r\n--" + m.boundary + "--\r\n";
    return out;
}

std::string rfc5322Date(int year, int month, int day, int dayOfWeek, int hour, int minute,
                        int second, int offsetMinutes)
{
    static const char* const DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Out-of-range weekday or month become Sunday or January so the name arrays are never indexed
    // out of range; the other fields are printed as given.
    if (dayOfWeek < 0 || dayOfWeek > 6)
        dayOfWeek = 0;
    if (month < 1 || month > 12)
        month = 1;
    // The sign is taken first and the offset made positive, e.g. -330 gives "-0530"; % 100 keeps
    // the hours to two digits.
    char sign = offsetMinutes < 0 ? '-' : '+';
    int offset = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02d%02d", DAYS[dayOfWeek],
                  day, MONTHS[month - 1], year, hour, minute, second, sign, (offset / 60) % 100,
                  offset % 60);
    return text;
}

std::string smtpDataBlock(const std::string& message)
{
    std::string out;
    out.reserve(message.size() + message.size() / 64 + 8);
    // True at the start so a dot in the very first character is doubled as well.
    bool lineStart = true;
    for (size_t i = 0; i < message.size(); ++i) {
        char c = message[i];
        if (c == '\r' || c == '\n') {
            // A CR LF pair is consumed as one line end; a lone CR or LF also becomes CRLF, so
            // "\r\r\n" gives two line ends.
            if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n')
                ++i;
            out += "\r\n";
            lineStart = true;
            continue;
        }
        // A line that begins with "." gets a second one, so no line of the message can read as the
        // lone "." that ends the data.
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = false;
    }
    // Without a final line end the closing "." would not stand on its own line; an empty message
    // gives just ".\r\n".
    if (!lineStart)
        out += "\r\n";
    out += ".\r\n";
    return out;
}
