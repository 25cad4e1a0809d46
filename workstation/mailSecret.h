// mailSecret.h - the relay password (and the lines that carry it) in memory.
//
// A short std::string keeps its bytes inside the string object, so moving or
// swapping it copies them and leaves them behind in the source, and clear()
// only sets the length. MailSecret never moves its bytes: a move copies them
// and wipes the source, and every reassignment, clear and destruction wipes
// the old storage first. mailWipe does the same for a plain std::string over
// its whole capacity. Neither knows anything of how a secret is used.
#pragma once

#include <cstddef>
#include <string>

// Overwrites every byte the string's storage holds (not only its length) and
// leaves it empty.
void mailWipe(std::string& text);

class MailSecret {
public:
    MailSecret() = default;
    MailSecret(const char* text);
    MailSecret(const MailSecret& other);
    MailSecret(MailSecret&& other);            // copies, then wipes `other`
    MailSecret& operator=(const MailSecret& other);
    MailSecret& operator=(MailSecret&& other); // copies, then wipes `other`
    ~MailSecret();

    // Replaces the bytes; `data` must not point into this secret.
    void assign(const char* data, size_t size);
    void clear();

    const char* data() const { return bytes.data(); }
    size_t size() const { return bytes.size(); }
    bool empty() const { return bytes.empty(); }

private:
    std::string bytes;
};
