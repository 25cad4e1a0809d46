// freedHeapTrace.h - whether a heap block given back while a watch is armed
// still held part of a secret (holdsPartOf), so that storage freed unwiped is
// caught, not only what is left in an object.
//
// It relies on the address sanitizer's free hook, which runs before the block
// is released and while it can still be read. In a build without the
// sanitizer nothing is watched: freedHeapIsWatched() is false and a watch
// never reports a find.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "tests/common/secretTrace.h"

#if defined(__SANITIZE_ADDRESS__)
#define FREED_HEAP_TRACE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FREED_HEAP_TRACE 1
#endif
#endif

#ifdef FREED_HEAP_TRACE
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace freedHeapTrace {

inline std::atomic<const std::string*> watched{nullptr};
inline std::atomic<bool> found{false};

#ifdef FREED_HEAP_TRACE
inline void onAllocate(const volatile void*, size_t) {}

inline void onFree(const volatile void* p)
{
    const std::string* secret = watched.load();
    if (secret == nullptr || p == nullptr)
        return;
    if (holdsPartOf(const_cast<const void*>(p), __sanitizer_get_allocated_size(p), *secret))
        found = true;
}
#endif

inline bool install()
{
#ifdef FREED_HEAP_TRACE
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onAllocate, onFree) != 0;
    return installed;
#else
    return false;
#endif
}

}  // namespace freedHeapTrace

inline bool freedHeapIsWatched()
{
    return freedHeapTrace::install();
}

// While it lives, every heap block freed (by any code) is scanned for the
// secret. One watch at a time.
class FreedSecretWatch {
public:
    explicit FreedSecretWatch(const std::string& secret) : secret_(secret)
    {
        freedHeapTrace::install();
        freedHeapTrace::found = false;
        freedHeapTrace::watched = &secret_;
    }
    ~FreedSecretWatch() { freedHeapTrace::watched = nullptr; }
    FreedSecretWatch(const FreedSecretWatch&) = delete;
    FreedSecretWatch& operator=(const FreedSecretWatch&) = delete;

    // A block that held part of the secret was freed since the watch began.
    bool sawSecret() const { return freedHeapTrace::found.load(); }

private:
    std::string secret_;
};
