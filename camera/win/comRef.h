// A counted reference that releases itself: every interface the camera code
// obtains for its own use is held in one, so that every exit of a routine
// releases what it got.
#pragma once

template <typename T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() { reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T* get() const { return p; }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
    // For out-arguments: drops the reference held and hands out the slot.
    T** put()
    {
        reset();
        return &p;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }
    void reset()
    {
        if (p != nullptr) {
            T* old = p;
            p = nullptr;
            old->Release();
        }
    }

private:
    T* p = nullptr;
};
