// mailSecret.cpp - wiping storage that held the relay password.
#include "workstation/mailSecret.h"

#include <cstring>

void mailWipe(std::string& text)
{
    // Up to the capacity: a move, a swap or a shorter text leaves bytes past
    // the length. Stores through a volatile pointer are never left out.
    text.resize(text.capacity());
    volatile char* p = &text[0];
    for (size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
    text.clear();
}

MailSecret::MailSecret(const char* text)
{
    assign(text, std::strlen(text));
}

MailSecret::MailSecret(const MailSecret& other)
{
    assign(other.data(), other.size());
}

MailSecret::MailSecret(MailSecret&& other)
{
    assign(other.data(), other.size());
    other.clear();
}

MailSecret& MailSecret::operator=(const MailSecret& other)
{
    if (this != &other)
        assign(other.data(), other.size());
    return *this;
}

MailSecret& MailSecret::operator=(MailSecret&& other)
{
    if (this != &other) {
        assign(other.data(), other.size());
        other.clear();
    }
    return *this;
}

MailSecret::~MailSecret()
{
    mailWipe(bytes);
}

void MailSecret::assign(const char* data, size_t size)
{
    mailWipe(bytes);
    // One buffer of the final size: growing while copying would free
    // unwiped partial copies.
    bytes.reserve(size);
    bytes.append(data, size);
}

void MailSecret::clear()
{
    mailWipe(bytes);
}
