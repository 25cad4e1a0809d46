// mailText.h - the texts of the exam e-mail, made from what the practitioner
// typed and the patient fields: trimming and checking the dialog's fields, the
// subject, the HTML body, and the stored relay password's reversed hex text.
// Field values are never trusted: line breaks are taken out before a value
// reaches the subject or the body, and every value in the body is HTML-escaped.
#pragma once

#include <cstddef>
#include <string>

// The dialog's field as it reads without its leading blanks, tabs and line
// feeds; other characters, and trailing blanks, stay.
std::wstring trimLeadingBlanks(const wchar_t* text);

// The address field as it is checked and sent: trimmed like the other fields,
// and without trailing blanks and tabs either, which a pasted address often
// brings along. Line breaks inside or after it stay (and fail the check).
std::wstring trimAddressBlanks(const wchar_t* text);

// The text with every CR and LF replaced by a blank, so that no field can start
// a new header or SMTP line.
std::wstring withoutLineBreaks(const std::wstring& text);

// & < > " ' as HTML character references.
std::wstring htmlEscape(const std::wstring& text);

// True when the text is one plain mailbox address: printable ASCII without
// blanks or control characters, exactly one "@" with text on both sides, and
// none of , ; < > " \ ( ) [ ] (each of which could turn the sender into several
// addresses, a display name or a comment, or break the SMTP command it is put
// into).
bool isSingleMailAddress(const std::wstring& text);

// The subject: "Kelvo Pratitioner Results -- name: %s  email: %s".
std::wstring emailSubject(const std::wstring& name, const std::wstring& address);

// What the HTML body shows, in its order.
struct EmailBodyFields {
    std::wstring name;
    std::wstring address;
    std::wstring phone;
    std::wstring patientLastName;
    std::wstring patientFirstName;
    std::wstring patientId;
    std::wstring patientRegion;
    std::wstring note;
    std::wstring version;
};

// The HTML body with every field escaped and without line breaks.
std::wstring emailHtmlBody(const EmailBodyFields& fields);

// "Clock GUID" holds the enciphered relay password as hex text written
// backwards. Gives the hex text the right way round, from at most 39
// characters of the setting (its work buffer holds 40 with the zero); the
// setting is read up to its terminating zero or `capacity` characters.
std::wstring clockGuidCipherHex(const wchar_t* clockGuid, size_t capacity);
