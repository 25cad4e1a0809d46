// secretTrace.h - whether a stretch of a secret is still in some memory: any
// run of six of its bytes (all of it when shorter), so that a copy whose first
// byte was overwritten, as a cleared short string's is, is still found.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

inline bool holdsPartOf(const void* memory, size_t size, const std::string& secret)
{
    const size_t run = secret.size() < 6 ? secret.size() : 6;
    const char* bytes = static_cast<const char*>(memory);
    for (size_t from = 0; run > 0 && from + run <= secret.size(); ++from) {
        for (size_t at = 0; at + run <= size; ++at) {
            if (std::memcmp(bytes + at, secret.data() + from, run) == 0)
                return true;
        }
    }
    return false;
}
