// mailMime.h - builds the exam e-mail as an Internet message: headers, an HTML
// part and the exam file as a base64 attachment in a multipart/mixed body, all
// lines ended by CRLF and 7-bit clean; and turns a message into the block that
// follows the SMTP DATA command (dot-stuffed, ended by a lone dot).
// Callers hand in checked addresses, the date text and a boundary; nothing here
// reads a clock, a file or a random source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MimeMessage {
    std::string from;            // one checked ASCII address
    std::string to;              // one checked ASCII address
    std::wstring subject;        // without line breaks
    std::wstring htmlBody;
    std::wstring attachmentName; // file name without folder
    const uint8_t* attachment;   // the file's bytes
    size_t attachmentSize;
    std::string date;            // e.g. "Sun, 13 Dec 2026 18:52:17 +0000"
    std::string messageId;       // e.g. "<0123abcd@example.org>"
    std::string boundary;        // must not occur in base64 text: contains "_" or "="
};

std::string buildMimeMessage(const MimeMessage& message);

// A header's text: printable ASCII as it stands, anything else as RFC 2047
// UTF-8 encoded words of at most 75 characters, folded onto continuation lines.
std::string encodeHeaderText(const std::wstring& text);

// The last component of a path (after the last "\" or "/").
std::wstring fileBaseName(const std::wstring& path);

// RFC 5322 date: dayOfWeek 0 is Sunday; offsetMinutes is local time minus UTC.
std::string rfc5322Date(int year, int month, int day, int dayOfWeek, int hour, int minute,
                        int second, int offsetMinutes);

// What is sent after DATA: every lone CR or LF made a CRLF, every line that
// starts with "." given a second one, the text ended by CRLF, then ".\r\n".
std::string smtpDataBlock(const std::string& message);
