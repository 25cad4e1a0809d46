// The camera object: the program's one connection to the thermal camera. It
// finds the camera among the video capture devices by its USB ids, opens it as
// an asynchronous source reader whose callback is the object itself, finds the
// seven vendor extension units on the camera's topology, lists the usable
// formats, sends GET and SET requests to the units' controls, and runs the
// temperature stream (StreamStart, StreamStop, OnReadSample). The capture
// thread owns the object: it creates one per arrival, uses it only on its own
// thread and ends it with Close; the framework's threads come in only through
// the callback methods, each holding a reference of its own for its run, so
// a callback still running after Close finds the object's memory in place;
// it takes no sample then.
#pragma once

#include "camera/cameraIdentity.h"
#include "camera/mediaTypeTable.h"

#include <windows.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

struct IKsControl;
struct FrameExchange;

// Where an extension unit was found: its topology node and that node's property
// interface. The slot owns one reference on the control.
struct ExtensionUnitNode {
    uint32_t nodeId = 0;
    IKsControl* control = nullptr;

    ExtensionUnitNode() = default;
    ExtensionUnitNode(const ExtensionUnitNode&) = delete;
    ExtensionUnitNode& operator=(const ExtensionUnitNode&) = delete;
    ~ExtensionUnitNode();
    // Takes a reference on newControl, then releases the control held before.
    void assign(uint32_t newNodeId, IKsControl* newControl);
    // Releases the control: the unit is no longer found.
    void clear();
};

class PTDevice : public IMFSourceReaderCallback {
public:
    PTDevice();
    virtual ~PTDevice();

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IMFSourceReaderCallback
    STDMETHODIMP OnReadSample(HRESULT status, DWORD streamIndex, DWORD streamFlags, LONGLONG timestamp,
                              IMFSample* sample) override;
    STDMETHODIMP OnFlush(DWORD streamIndex) override;
    STDMETHODIMP OnEvent(DWORD streamIndex, IMFMediaEvent* event) override;

    // 0 success, 1 failure. After a failure the owner closes the object.
    uint32_t Init(uint16_t vendorId, uint16_t productId);
    // The owner's end of the object, on the capture thread: releases the
    // source, the reader and the unit controls and shuts Media Foundation and
    // COM down on this thread, as the destructor of an object that was never
    // closed does, then drops the owner's reference. The memory goes with the
    // last reference, which a callback still running may hold; the object
    // must not be used by the owner afterwards.
    void Close();
    // 0 success, 1 failure; the buffer is zero-filled first.
    uint32_t CtrlGet(uint32_t selector, void* data, uint32_t length);
    void CtrlSet(uint32_t selector, const void* data, uint32_t length);

    // Streaming of the first Y16 format: 0 = the stream runs, 1 = failure.
    uint32_t StreamStart();
    void StreamStop();

    // Fields, in the order the camera code documents them. The capture thread
    // and the tests read them directly.
    std::atomic<uint8_t> queueEnable;
    int32_t isY16;
    IMFMediaSource* pVideoSource;
    IMFSourceReader* pVideoReader;
    MediaTypeEntry mediaTypes[MEDIA_TYPE_ROWS];
    uint32_t mediaTypeCount;
    int32_t selectedStreamIdx;
    int32_t isStreaming;
    ExtensionUnitNode nodes[EXTENSION_UNIT_COUNT];
    GUID extensionUnitGuids[EXTENSION_UNIT_COUNT];
    volatile LONG refCount;
    std::mutex sampleLock;
    std::condition_variable flushDone;

    // The stream that StreamStart selected. OnReadSample re-arms its reads on
    // it and StreamStop deselects it: selectedStreamIdx is cleared by
    // StreamStop while a callback may still be running, so the callback must
    // not look the stream up through it.
    std::atomic<DWORD> streamedStreamIdx;
    // The thread that holds sampleLock while it calls into the reader (the
    // re-arming ReadSample, StreamStop's Flush), 0 at other times. A reader
    // may answer inside such a call, on that thread: OnReadSample then finds
    // the lock already held by its own caller and must not take it again.
    std::atomic<DWORD> sampleLockOwner;
    // Set by an OnReadSample answered inside the re-arming ReadSample of the
    // call below it on the same thread: that call issues the next read once
    // its ReadSample has returned. Only touched under sampleLock.
    bool rearmDue;
    // Which start-ups Init achieved, so that the destructor undoes exactly
    // those and no more.
    bool comStarted;
    bool mfStarted;
    // Set once Close (or the destructor) has released what Init obtained.
    bool platformReleased;
    // Set under sampleLock when Close lets go of the reader. A callback that
    // still comes afterwards takes no sample: by then the program may have
    // closed the frame hand-over (the device frame, its mutex and the
    // frame-ready event). Only touched under sampleLock.
    bool closed;
    wchar_t vidPidStr[VID_PID_CHARS];

private:
    void releasePlatform();
    uint32_t openDevice(IMFActivate** devices, UINT32 count);
    uint32_t findExtensionUnits();
    uint32_t listMediaTypes();
};

// A reference that a callback holds on the camera object for its whole run.
class CallbackHold {
public:
    explicit CallbackHold(PTDevice* device) : device(device) { device->AddRef(); }
    ~CallbackHold() { device->Release(); }
    CallbackHold(const CallbackHold&) = delete;
    CallbackHold& operator=(const CallbackHold&) = delete;

private:
    PTDevice* device;
};

// The frame hand-over record that OnReadSample writes through; set by trv_Init.
extern FrameExchange* volatile pFrameExchange;
// The software rotation of incoming samples; 1 = 90 degrees clockwise.
extern volatile uint32_t rotation;
