// A fake thermal camera for the camera tests: a camera platform whose device
// enumeration hands out fake activation objects, a fake media source with its
// kernel-streaming topology (nodes that answer the extension-unit probe with
// chosen codes, controls that answer GET and SET), fake presentation and
// stream descriptors with chosen media types, and a fake source reader that
// delivers real 160 x 120 Media Foundation samples through the camera
// object's real OnReadSample on a thread of its own.
//
// Header only: each Windows test file is its own executable.
#pragma once

#include "camera/win/PTDevice.h"
#include "camera/win/cameraPlatform.h"
#include "camera/win/ksTopology.h"
#include "workstation/debugPrint.h"

#include <mfapi.h>
#include <mferror.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fake {

// Objects of the fake camera still alive: a test that ends with a non-zero
// count has leaked a reference somewhere.
inline std::atomic<int>& liveObjects()
{
    static std::atomic<int> count{ 0 };
    return count;
}

// Reference counting shared by every fake object.
class Counted {
public:
    Counted() { liveObjects()++; }
    virtual ~Counted() { liveObjects()--; }
    ULONG addRef() { return static_cast<ULONG>(++refs); }
    ULONG release()
    {
        LONG n = --refs;
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }
    LONG references() const { return refs; }

private:
    std::atomic<LONG> refs{ 1 };
};

#define FAKE_UNKNOWN_BODY                                                   \
    STDMETHODIMP_(ULONG) AddRef() override { return addRef(); }            \
    STDMETHODIMP_(ULONG) Release() override { return release(); }

// IMFAttributes answered by a real attribute store inside, so that the fakes
// that derive from it (activation objects, descriptors, media types) hold
// real attributes; a fake overrides the calls it wants to break.
template <typename Base>
class AttributesOf : public Base, public Counted {
public:
    AttributesOf() { MFCreateAttributes(&inner, 4); }
    ~AttributesOf() override
    {
        if (inner != nullptr)
            inner->Release();
    }
    FAKE_UNKNOWN_BODY
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMFAttributes) || IsEqualIID(iid, __uuidof(Base))) {
            *object = static_cast<Base*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP GetItem(REFGUID k, PROPVARIANT* v) override { return inner->GetItem(k, v); }
    STDMETHODIMP GetItemType(REFGUID k, MF_ATTRIBUTE_TYPE* t) override { return inner->GetItemType(k, t); }
    STDMETHODIMP CompareItem(REFGUID k, REFPROPVARIANT v, BOOL* r) override { return inner->CompareItem(k, v, r); }
    STDMETHODIMP Compare(IMFAttributes* a, MF_ATTRIBUTES_MATCH_TYPE m, BOOL* r) override
    {
        return inner->Compare(a, m, r);
    }
    STDMETHODIMP GetUINT32(REFGUID k, UINT32* v) override { return inner->GetUINT32(k, v); }
    STDMETHODIMP GetUINT64(REFGUID k, UINT64* v) override { return inner->GetUINT64(k, v); }
    STDMETHODIMP GetDouble(REFGUID k, double* v) override { return inner->GetDouble(k, v); }
    STDMETHODIMP GetGUID(REFGUID k, GUID* v) override { return inner->GetGUID(k, v); }
    STDMETHODIMP GetStringLength(REFGUID k, UINT32* n) override { return inner->GetStringLength(k, n); }
    STDMETHODIMP GetString(REFGUID k, LPWSTR s, UINT32 n, UINT32* l) override { return inner->GetString(k, s, n, l); }
    STDMETHODIMP GetAllocatedString(REFGUID k, LPWSTR* s, UINT32* l) override
    {
        return inner->GetAllocatedString(k, s, l);
    }
    STDMETHODIMP GetBlobSize(REFGUID k, UINT32* n) override { return inner->GetBlobSize(k, n); }
    STDMETHODIMP GetBlob(REFGUID k, UINT8* b, UINT32 n, UINT32* l) override { return inner->GetBlob(k, b, n, l); }
    STDMETHODIMP GetAllocatedBlob(REFGUID k, UINT8** b, UINT32* l) override
    {
        return inner->GetAllocatedBlob(k, b, l);
    }
    STDMETHODIMP GetUnknown(REFGUID k, REFIID i, LPVOID* o) override { return inner->GetUnknown(k, i, o); }
    STDMETHODIMP SetItem(REFGUID k, REFPROPVARIANT v) override { return inner->SetItem(k, v); }
    STDMETHODIMP DeleteItem(REFGUID k) override { return inner->DeleteItem(k); }
    STDMETHODIMP DeleteAllItems() override { return inner->DeleteAllItems(); }
    STDMETHODIMP SetUINT32(REFGUID k, UINT32 v) override { return inner->SetUINT32(k, v); }
    STDMETHODIMP SetUINT64(REFGUID k, UINT64 v) override { return inner->SetUINT64(k, v); }
    STDMETHODIMP SetDouble(REFGUID k, double v) override { return inner->SetDouble(k, v); }
    STDMETHODIMP SetGUID(REFGUID k, REFGUID v) override { return inner->SetGUID(k, v); }
    STDMETHODIMP SetString(REFGUID k, LPCWSTR v) override { return inner->SetString(k, v); }
    STDMETHODIMP SetBlob(REFGUID k, const UINT8* b, UINT32 n) override { return inner->SetBlob(k, b, n); }
    STDMETHODIMP SetUnknown(REFGUID k, IUnknown* u) override { return inner->SetUnknown(k, u); }
    STDMETHODIMP LockStore() override { return inner->LockStore(); }
    STDMETHODIMP UnlockStore() override { return inner->UnlockStore(); }
    STDMETHODIMP GetCount(UINT32* n) override { return inner->GetCount(n); }
    STDMETHODIMP GetItemByIndex(UINT32 i, GUID* k, PROPVARIANT* v) override { return inner->GetItemByIndex(i, k, v); }
    STDMETHODIMP CopyAllItems(IMFAttributes* d) override { return inner->CopyAllItems(d); }

protected:
    IMFAttributes* inner = nullptr;
};

// ---- what the fake camera is made of ------------------------------------

const GUID SUBTYPE_Y16 = { 0x20363159, 0x0000, 0x0010, { 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 } };
const GUID SUBTYPE_UYVY = { 0x59565955, 0x0000, 0x0010, { 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 } };
const GUID SUBTYPE_YUY2 = { 0x32595559, 0x0000, 0x0010, { 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 } };
const GUID NODETYPE_OTHER = { 0xDFF229E1, 0xF70F, 0x11D0, { 0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96 } };

const HRESULT MORE_DATA = static_cast<HRESULT>(0x800700EA);
const HRESULT SET_NOT_FOUND = static_cast<HRESULT>(0x80070492);

struct Format {
    GUID subtype;
    bool hasFrameSize;
    UINT32 width;
    UINT32 height;
    HRESULT getResult = S_OK;      // GetMediaTypeByIndex of this type
    HRESULT majorResult = S_OK;    // GetMajorType
    HRESULT subtypeResult = S_OK;  // GetGUID(MF_MT_SUBTYPE)
};

inline Format y16(UINT32 width = 160, UINT32 height = 120)
{
    return Format{ SUBTYPE_Y16, true, width, height };
}
inline Format uyvy(UINT32 width = 640, UINT32 height = 480)
{
    return Format{ SUBTYPE_UYVY, true, width, height };
}

struct Stream {
    std::vector<Format> formats;
    HRESULT descriptorResult = S_OK;  // GetStreamDescriptorByIndex
    HRESULT handlerResult = S_OK;     // GetMediaTypeHandler
    HRESULT countResult = S_OK;       // GetMediaTypeCount
};

struct Node {
    GUID type;
    std::vector<HRESULT> probe;  // answer per slot to the probe; missing slots: not found
    HRESULT typeResult = S_OK;
    HRESULT createResult = S_OK;
    bool hasControl = true;
};

// A node of type "vendor specific" on which the unit of one slot lives.
inline Node unitNode(int slot)
{
    Node node{ NODETYPE_DEV_SPECIFIC, std::vector<HRESULT>(EXTENSION_UNIT_COUNT, SET_NOT_FOUND) };
    node.probe[slot] = MORE_DATA;
    return node;
}

// One request that reached a control of the fake topology.
struct Request {
    DWORD nodeId;
    GUID set;
    ULONG id;
    ULONG flags;
    ULONG requestLength;
    ULONG dataLength;
    bool hadData;
    std::vector<uint8_t> sent;  // the data of a SET
};

// How the fake reader answers a read.
enum class Delivery {
    Frame,        // a 38400-byte sample
    NullSample,   // success without a sample
    FailStatus,   // a failed read with a sample
    NoBuffer,     // a sample without a buffer
    ShortBuffer,  // a sample whose buffer holds 100 bytes
    LockFails,    // a buffer that refuses to be locked
};

// How the fake reader answers a flush.
enum class FlushAnswer {
    AfterWaiterReady,  // OnFlush once StreamStop waits for it
    Never,             // no OnFlush at all
    Inline,            // inside Flush, on the caller's thread: each dropped read completes without a
                       // sample, then OnFlush
};

struct Camera {
    std::vector<std::wstring> links;  // one device per link; an empty text: no readable link
    std::vector<Node> nodes;
    std::vector<Stream> streams;
    HRESULT streamCountResult = S_OK;
    HRESULT presentationResult = S_OK;
    HRESULT topologyResult = S_OK;
    HRESULT activateResult = S_OK;
    HRESULT getResult = S_OK;  // GET requests on found units
    HRESULT setResult = S_OK;  // SET requests on found units
    std::vector<uint8_t> partNumber;  // GET answer of OEM control 8
    std::vector<uint8_t> serialNumber;  // GET answer of SYS control 3
    // Reader behaviour.
    HRESULT readResult = S_OK;  // ReadSample
    HRESULT setTypeResult = S_OK;
    HRESULT selectResult = S_OK;
    FlushAnswer flushAnswer = FlushAnswer::AfterWaiterReady;
    // The first reads of a reader are answered inside ReadSample, on the
    // caller's thread; the reader's own thread answers the rest.
    int inlineReads = 0;
    DWORD frameIntervalMs = 2;
    std::function<void(uint32_t frameNumber, uint16_t* sample)> fillSample;
};

// The link of a camera with the right ids, numbered to tell devices apart.
inline std::wstring cameraLink(int instance = 0)
{
    return L"\\\\?\\usb#vid_355a&pid_0203&mi_00#7&1d2e3f4a&0&000" + std::to_wstring(instance) +
           L"#{e5323777-f976-4f5b-9b55-b94699c46e44}\\global";
}

// A camera as it comes: the seven units on nodes 1 to 7 (node 0 another kind),
// one stream with a UYVY and a Y16 format, a part number and a serial number.
inline Camera standardCamera()
{
    Camera camera;
    camera.links = { cameraLink() };
    camera.nodes.push_back(Node{ NODETYPE_OTHER, {} });
    for (int slot = 0; slot < EXTENSION_UNIT_COUNT; slot++)
        camera.nodes.push_back(unitNode(slot));
    camera.streams.push_back(Stream{ { uyvy(), y16() } });
    const char part[] = "500-0771-01";
    camera.partNumber.assign(32, 0);
    std::memcpy(camera.partNumber.data(), part, sizeof part - 1);
    camera.serialNumber = { 0x39, 0x30, 0, 0, 0, 0, 0, 0 };  // 12345
    return camera;
}

class Platform;

// ---- topology and controls ----------------------------------------------

class Control : public IKsControl, public Counted {
public:
    Control(Platform* platform, DWORD nodeId) : platform(platform), nodeId(nodeId) {}
    // Notes whether COM was still up on the platform when the last reference
    // went: a control is an object of the camera thread's apartment.
    ~Control() override;
    FAKE_UNKNOWN_BODY
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_KsControl)) {
            *object = static_cast<IKsControl*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP KsProperty(PKSPROPERTY property, ULONG length, LPVOID data, ULONG dataLength,
                            ULONG* returned) override;
    STDMETHODIMP KsMethod(PKSMETHOD, ULONG, LPVOID, ULONG, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP KsEvent(PKSEVENT, ULONG, LPVOID, ULONG, ULONG*) override { return E_NOTIMPL; }

    Platform* platform;
    DWORD nodeId;
};

// The node object that CreateNodeInstance hands out; it offers IKsControl
// unless the node is made without one.
class NodeObject : public IUnknown, public Counted {
public:
    NodeObject(Platform* platform, DWORD nodeId, bool hasControl)
        : platform(platform), nodeId(nodeId), hasControl(hasControl)
    {
    }
    FAKE_UNKNOWN_BODY
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown)) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        if (IsEqualIID(iid, IID_KsControl) && hasControl) {
            *object = static_cast<IKsControl*>(new Control(platform, nodeId));
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    Platform* platform;
    DWORD nodeId;
    bool hasControl;
};

class Topology : public IKsTopologyInfo, public Counted {
public:
    explicit Topology(Platform* platform) : platform(platform) {}
    FAKE_UNKNOWN_BODY
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_KsTopologyInfo)) {
            *object = static_cast<IKsTopologyInfo*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP get_NumCategories(DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Category(DWORD, GUID*) override { return E_NOTIMPL; }
    STDMETHODIMP get_NumConnections(DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ConnectionInfo(DWORD, KSTOPOLOGY_CONNECTION*) override { return E_NOTIMPL; }
    STDMETHODIMP get_NodeName(DWORD, WCHAR*, DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP get_NumNodes(DWORD* count) override;
    STDMETHODIMP get_NodeType(DWORD nodeId, GUID* type) override;
    STDMETHODIMP CreateNodeInstance(DWORD nodeId, REFIID iid, void** object) override;

    Platform* platform;
};

// ---- media types and descriptors ----------------------------------------

class MediaType : public AttributesOf<IMFMediaType> {
public:
    explicit MediaType(const Format& format) : format(format)
    {
        inner->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
        inner->SetGUID(MF_MT_SUBTYPE, format.subtype);
        if (format.hasFrameSize)
            inner->SetUINT64(MF_MT_FRAME_SIZE, (static_cast<UINT64>(format.width) << 32) | format.height);
    }
    STDMETHODIMP GetGUID(REFGUID key, GUID* value) override
    {
        if (IsEqualGUID(key, MF_MT_SUBTYPE) && FAILED(format.subtypeResult))
            return format.subtypeResult;
        return inner->GetGUID(key, value);
    }
    STDMETHODIMP GetMajorType(GUID* major) override
    {
        if (FAILED(format.majorResult))
            return format.majorResult;
        return inner->GetGUID(MF_MT_MAJOR_TYPE, major);
    }
    STDMETHODIMP IsCompressedFormat(BOOL* compressed) override
    {
        *compressed = FALSE;
        return S_OK;
    }
    STDMETHODIMP IsEqual(IMFMediaType*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP GetRepresentation(GUID, LPVOID*) override { return E_NOTIMPL; }
    STDMETHODIMP FreeRepresentation(GUID, LPVOID) override { return E_NOTIMPL; }

    Format format;
};

class TypeHandler : public IMFMediaTypeHandler, public Counted {
public:
    TypeHandler(Platform* platform, DWORD streamIdx) : platform(platform), streamIdx(streamIdx) {}
    FAKE_UNKNOWN_BODY
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMFMediaTypeHandler)) {
            *object = static_cast<IMFMediaTypeHandler*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP IsMediaTypeSupported(IMFMediaType*, IMFMediaType**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMediaTypeCount(DWORD* count) override;
    STDMETHODIMP GetMediaTypeByIndex(DWORD index, IMFMediaType** type) override;
    STDMETHODIMP SetCurrentMediaType(IMFMediaType*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCurrentMediaType(IMFMediaType**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMajorType(GUID* major) override
    {
        *major = MFMediaType_Video;
        return S_OK;
    }

    Platform* platform;
    DWORD streamIdx;
};

class StreamDescriptor : public AttributesOf<IMFStreamDescriptor> {
public:
    StreamDescriptor(Platform* platform, DWORD streamIdx) : platform(platform), streamIdx(streamIdx) {}
    STDMETHODIMP GetStreamIdentifier(DWORD* id) override
    {
        *id = streamIdx;
        return S_OK;
    }
    STDMETHODIMP GetMediaTypeHandler(IMFMediaTypeHandler** handler) override;

    Platform* platform;
    DWORD streamIdx;
};

class PresentationDescriptor : public AttributesOf<IMFPresentationDescriptor> {
public:
    explicit PresentationDescriptor(Platform* platform) : platform(platform) {}
    STDMETHODIMP GetStreamDescriptorCount(DWORD* count) override;
    STDMETHODIMP GetStreamDescriptorByIndex(DWORD index, BOOL* selected, IMFStreamDescriptor** stream) override;
    STDMETHODIMP SelectStream(DWORD) override { return S_OK; }
    STDMETHODIMP DeselectStream(DWORD) override { return S_OK; }
    STDMETHODIMP Clone(IMFPresentationDescriptor**) override { return E_NOTIMPL; }

    Platform* platform;
};

// ---- media source and activation ----------------------------------------

class MediaSource : public IMFMediaSource, public Counted {
public:
    explicit MediaSource(Platform* platform) : platform(platform) {}
    FAKE_UNKNOWN_BODY
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP GetEvent(DWORD, IMFMediaEvent**) override { return E_NOTIMPL; }
    STDMETHODIMP BeginGetEvent(IMFAsyncCallback*, IUnknown*) override { return E_NOTIMPL; }
    STDMETHODIMP EndGetEvent(IMFAsyncResult*, IMFMediaEvent**) override { return E_NOTIMPL; }
    STDMETHODIMP QueueEvent(MediaEventType, REFGUID, HRESULT, const PROPVARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCharacteristics(DWORD* characteristics) override
    {
        *characteristics = MFMEDIASOURCE_IS_LIVE;
        return S_OK;
    }
    STDMETHODIMP CreatePresentationDescriptor(IMFPresentationDescriptor** presentation) override;
    STDMETHODIMP Start(IMFPresentationDescriptor*, const GUID*, const PROPVARIANT*) override { return S_OK; }
    STDMETHODIMP Stop() override { return S_OK; }
    STDMETHODIMP Pause() override { return S_OK; }
    STDMETHODIMP Shutdown() override { return S_OK; }

    Platform* platform;
};

class Activate : public AttributesOf<IMFActivate> {
public:
    Activate(Platform* platform, int index, const std::wstring& link) : platform(platform), index(index)
    {
        if (!link.empty())
            inner->SetString(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, link.c_str());
    }
    STDMETHODIMP ActivateObject(REFIID iid, void** object) override;
    STDMETHODIMP ShutdownObject() override { return S_OK; }
    STDMETHODIMP DetachObject() override { return S_OK; }

    Platform* platform;
    int index;
};

// ---- samples --------------------------------------------------------------

// A media buffer that refuses to be locked.
class LockedOutBuffer : public IMFMediaBuffer, public Counted {
public:
    FAKE_UNKNOWN_BODY
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMFMediaBuffer)) {
            *object = static_cast<IMFMediaBuffer*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP Lock(BYTE**, DWORD*, DWORD*) override { return E_ACCESSDENIED; }
    STDMETHODIMP Unlock() override
    {
        unlockedWithoutLock = true;
        return E_UNEXPECTED;
    }
    STDMETHODIMP GetCurrentLength(DWORD* length) override
    {
        *length = 38400;
        return S_OK;
    }
    STDMETHODIMP SetCurrentLength(DWORD) override { return S_OK; }
    STDMETHODIMP GetMaxLength(DWORD* length) override
    {
        *length = 38400;
        return S_OK;
    }
    bool unlockedWithoutLock = false;
};

// A real Media Foundation sample of one camera frame (160 x 120 16-bit values,
// filled by fill), or the broken variants of Delivery.
inline IMFSample* makeSample(Delivery delivery, uint32_t frameNumber,
                             const std::function<void(uint32_t, uint16_t*)>& fill)
{
    IMFSample* sample = nullptr;
    if (FAILED(MFCreateSample(&sample)))
        return nullptr;
    if (delivery == Delivery::NoBuffer)
        return sample;
    if (delivery == Delivery::LockFails) {
        LockedOutBuffer* buffer = new LockedOutBuffer();
        sample->AddBuffer(buffer);
        buffer->Release();
        return sample;
    }
    DWORD bytes = delivery == Delivery::ShortBuffer ? 100 : 38400;
    IMFMediaBuffer* buffer = nullptr;
    MFCreateMemoryBuffer(38400, &buffer);
    BYTE* data = nullptr;
    buffer->Lock(&data, nullptr, nullptr);
    std::vector<uint16_t> values(160 * 120, static_cast<uint16_t>(30000 + frameNumber));
    if (fill)
        fill(frameNumber, values.data());
    std::memcpy(data, values.data(), bytes);
    buffer->Unlock();
    buffer->SetCurrentLength(bytes);
    sample->AddBuffer(buffer);
    buffer->Release();
    return sample;
}

// ---- source reader --------------------------------------------------------

// Serves ReadSample requests one at a time on its own thread: each request is
// answered after the frame interval by a call of the callback's OnReadSample
// (or at once, inside ReadSample, while the camera's inline reads last). A
// flush drops the requests not yet served and then calls OnFlush.
class SourceReader : public IMFSourceReader, public Counted {
public:
    SourceReader(Platform* platform, IMFSourceReaderCallback* callback);
    ~SourceReader() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_all();
        if (worker.joinable())
            worker.join();
        if (callback != nullptr)
            callback->Release();
    }
    FAKE_UNKNOWN_BODY
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMFSourceReader)) {
            *object = static_cast<IMFSourceReader*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP GetStreamSelection(DWORD, BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP SetStreamSelection(DWORD stream, BOOL selected) override;
    STDMETHODIMP GetNativeMediaType(DWORD, DWORD, IMFMediaType**) override { return E_NOTIMPL; }
    STDMETHODIMP GetCurrentMediaType(DWORD, IMFMediaType**) override { return E_NOTIMPL; }
    STDMETHODIMP SetCurrentMediaType(DWORD stream, DWORD*, IMFMediaType* type) override;
    STDMETHODIMP SetCurrentPosition(REFGUID, REFPROPVARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP ReadSample(DWORD stream, DWORD flags, DWORD*, DWORD*, LONGLONG*, IMFSample**) override;
    STDMETHODIMP Flush(DWORD stream) override;
    STDMETHODIMP GetServiceForStream(DWORD, REFGUID, REFIID, LPVOID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetPresentationAttribute(DWORD, REFGUID, PROPVARIANT*) override { return E_NOTIMPL; }

    // Called on entry to ReadSample, before the request is taken: a test can
    // hold the caller there.
    std::function<void()> beforeRead;

    // Answers for the next reads, in order; afterwards every read gets a frame.
    void script(std::initializer_list<Delivery> deliveries)
    {
        std::lock_guard<std::mutex> lock(mutex);
        scripted.insert(scripted.end(), deliveries);
    }

    Platform* platform;
    IMFSourceReaderCallback* callback;
    std::mutex mutex;
    std::condition_variable wake;
    std::thread worker;
    bool quit = false;
    int pendingReads = 0;
    int pendingFlushes = 0;
    std::deque<Delivery> scripted;
    // What the reader was asked, for the tests.
    std::vector<DWORD> readStreams;
    std::vector<std::pair<DWORD, BOOL>> selections;
    std::vector<DWORD> flushes;
    std::vector<DWORD> typeStreams;
    std::vector<GUID> typeSubtypes;
    std::atomic<int> outstandingReads{ 0 };
    std::atomic<int> mostOutstandingReads{ 0 };
    std::atomic<uint32_t> framesDelivered{ 0 };

private:
    void serve();
    // Answers one read, taken from the outstanding ones, through OnReadSample.
    void answer(Delivery delivery);
    int inlineReadsLeft = 0;
};

// ---- the platform ---------------------------------------------------------

// Starts Media Foundation once per test process and never shuts it down. A
// shut-down ends its work-queue threads; after the last test they would still
// be ending as the process ends, and Wine can crash a process that ends while
// one of its threads is itself ending. Left running, they are idle when the
// process ends, as in any program that keeps Media Foundation up.
inline void startMediaFoundation()
{
    static const HRESULT started = MFStartup(MF_VERSION, MFSTARTUP_FULL);
    (void)started;
}

class Platform : public CameraPlatform {
public:
    Camera camera;
    bool plugged = true;  // false: the enumeration finds no device at all
    HRESULT coInitResult = S_OK;
    HRESULT mfStartupResult = S_OK;
    std::atomic<int> coInits{ 0 }, coUninits{ 0 }, mfStartups{ 0 }, mfShutdowns{ 0 };
    // COM start-ups not yet undone, and the controls released while none was.
    std::atomic<int> comUp{ 0 };
    std::atomic<int> controlsReleasedWithoutCom{ 0 };
    std::atomic<int> readersCreated{ 0 };
    std::mutex requestsLock;
    std::vector<Request> requests;
    std::vector<int> activated;  // device indices activated
    SourceReader* reader = nullptr;  // the last reader made (not counted: it may be gone)

    HRESULT coInitializeEx(DWORD flags) override
    {
        coInits++;
        if (SUCCEEDED(coInitResult))
            comUp++;
        return coInitResult;
    }
    void coUninitialize() override
    {
        coUninits++;
        comUp--;
    }
    HRESULT mfStartup(ULONG version, DWORD flags) override
    {
        mfStartups++;
        return mfStartupResult;
    }
    HRESULT mfShutdown() override
    {
        mfShutdowns++;
        return S_OK;
    }
    HRESULT mfEnumDeviceSources(IMFAttributes* attributes, IMFActivate*** devices, UINT32* count) override
    {
        GUID type = {};
        if (FAILED(attributes->GetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, &type)) ||
            !IsEqualGUID(type, MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID))
            return E_INVALIDARG;
        size_t n = plugged ? camera.links.size() : 0;
        *count = static_cast<UINT32>(n);
        *devices = static_cast<IMFActivate**>(CoTaskMemAlloc(sizeof(IMFActivate*) * (n ? n : 1)));
        for (size_t i = 0; i < n; i++)
            (*devices)[i] = new Activate(this, static_cast<int>(i), camera.links[i]);
        return S_OK;
    }
    HRESULT mfCreateSourceReaderFromMediaSource(IMFMediaSource* source, IMFAttributes* attributes,
                                                IMFSourceReader** out) override
    {
        UINT32 noConverters = 0;
        if (FAILED(attributes->GetUINT32(MF_READWRITE_DISABLE_CONVERTERS, &noConverters)) || noConverters != 1)
            return E_INVALIDARG;
        IMFSourceReaderCallback* callback = nullptr;
        if (FAILED(attributes->GetUnknown(MF_SOURCE_READER_ASYNC_CALLBACK, IID_IMFSourceReaderCallback,
                                          reinterpret_cast<void**>(&callback))))
            return E_INVALIDARG;
        reader = new SourceReader(this, callback);
        readersCreated++;
        *out = reader;
        return S_OK;
    }

    // Puts this platform, with the standard camera, in the place of the
    // program's own and counts the fake objects from zero. Media Foundation is
    // started for the samples that the fake reader makes.
    void install()
    {
        startMediaFoundation();
        liveObjects() = 0;
        camera = standardCamera();
        cameraPlatform = this;
    }
    // Gives the program its own platform back.
    void uninstall()
    {
        cameraPlatform = &windowsCameraPlatform;
    }

    std::vector<Request> takeRequests()
    {
        std::lock_guard<std::mutex> lock(requestsLock);
        std::vector<Request> taken;
        taken.swap(requests);
        return taken;
    }
};

// ---- behaviour of the fakes that needs the platform -----------------------

inline Control::~Control()
{
    if (platform->comUp <= 0)
        platform->controlsReleasedWithoutCom++;
}

inline STDMETHODIMP Control::KsProperty(PKSPROPERTY property, ULONG length, LPVOID data, ULONG dataLength,
                                        ULONG* returned)
{
    const KSP_NODE* request = reinterpret_cast<const KSP_NODE*>(property);
    Request seen{ nodeId, property->Set, property->Id, property->Flags, length, dataLength, data != nullptr, {} };
    if ((property->Flags & KSPROPERTY_TYPE_SET) && data != nullptr)
        seen.sent.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + dataLength);
    {
        std::lock_guard<std::mutex> lock(platform->requestsLock);
        platform->requests.push_back(seen);
    }
    const Camera& camera = platform->camera;
    int slot = -1;
    for (int k = 0; k < EXTENSION_UNIT_COUNT; k++)
        if (std::memcmp(&property->Set, extensionUnitIdText[k], 16) == 0)
            slot = k;
    if (slot < 0 || length < sizeof(KSP_NODE) || request->NodeId != nodeId)
        return SET_NOT_FOUND;
    const Node& node = camera.nodes[nodeId];
    HRESULT answer = slot < static_cast<int>(node.probe.size()) ? node.probe[slot] : SET_NOT_FOUND;
    if (property->Id == 0 && dataLength == 0)
        return answer;  // the probe
    if (answer != MORE_DATA)
        return SET_NOT_FOUND;  // the unit does not live here
    if (property->Flags & KSPROPERTY_TYPE_SET)
        return camera.setResult;
    if (FAILED(camera.getResult))
        return camera.getResult;
    const std::vector<uint8_t>* value = nullptr;
    if (slot == UNIT_OEM && property->Id == 8)
        value = &camera.partNumber;
    else if (slot == UNIT_SYS && property->Id == 3)
        value = &camera.serialNumber;
    if (value == nullptr)
        return SET_NOT_FOUND;
    ULONG n = std::min<ULONG>(dataLength, static_cast<ULONG>(value->size()));
    std::memcpy(data, value->data(), n);
    *returned = n;
    return S_OK;
}

inline STDMETHODIMP Topology::get_NumNodes(DWORD* count)
{
    *count = static_cast<DWORD>(platform->camera.nodes.size());
    return S_OK;
}

inline STDMETHODIMP Topology::get_NodeType(DWORD nodeId, GUID* type)
{
    const Node& node = platform->camera.nodes.at(nodeId);
    if (FAILED(node.typeResult))
        return node.typeResult;
    *type = node.type;
    return S_OK;
}

inline STDMETHODIMP Topology::CreateNodeInstance(DWORD nodeId, REFIID iid, void** object)
{
    const Node& node = platform->camera.nodes.at(nodeId);
    *object = nullptr;
    if (FAILED(node.createResult))
        return node.createResult;
    if (!IsEqualIID(iid, IID_IUnknown))
        return E_NOINTERFACE;
    *object = static_cast<IUnknown*>(new NodeObject(platform, nodeId, node.hasControl));
    return S_OK;
}

inline STDMETHODIMP TypeHandler::GetMediaTypeCount(DWORD* count)
{
    const Stream& stream = platform->camera.streams.at(streamIdx);
    if (FAILED(stream.countResult))
        return stream.countResult;
    *count = static_cast<DWORD>(stream.formats.size());
    return S_OK;
}

inline STDMETHODIMP TypeHandler::GetMediaTypeByIndex(DWORD index, IMFMediaType** type)
{
    const Stream& stream = platform->camera.streams.at(streamIdx);
    *type = nullptr;
    if (index >= stream.formats.size())
        return MF_E_NO_MORE_TYPES;
    if (FAILED(stream.formats[index].getResult))
        return stream.formats[index].getResult;
    *type = new MediaType(stream.formats[index]);
    return S_OK;
}

inline STDMETHODIMP StreamDescriptor::GetMediaTypeHandler(IMFMediaTypeHandler** handler)
{
    const Stream& stream = platform->camera.streams.at(streamIdx);
    *handler = nullptr;
    if (FAILED(stream.handlerResult))
        return stream.handlerResult;
    *handler = new TypeHandler(platform, streamIdx);
    return S_OK;
}

inline STDMETHODIMP PresentationDescriptor::GetStreamDescriptorCount(DWORD* count)
{
    if (FAILED(platform->camera.streamCountResult))
        return platform->camera.streamCountResult;
    *count = static_cast<DWORD>(platform->camera.streams.size());
    return S_OK;
}

inline STDMETHODIMP PresentationDescriptor::GetStreamDescriptorByIndex(DWORD index, BOOL* selected,
                                                                       IMFStreamDescriptor** stream)
{
    *stream = nullptr;
    if (index >= platform->camera.streams.size())
        return E_INVALIDARG;
    if (FAILED(platform->camera.streams[index].descriptorResult))
        return platform->camera.streams[index].descriptorResult;
    *selected = index == 0;
    *stream = new StreamDescriptor(platform, index);
    return S_OK;
}

inline STDMETHODIMP MediaSource::QueryInterface(REFIID iid, void** object)
{
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMFMediaSource) ||
        IsEqualIID(iid, IID_IMFMediaEventGenerator)) {
        *object = static_cast<IMFMediaSource*>(this);
        AddRef();
        return S_OK;
    }
    if (IsEqualIID(iid, IID_KsTopologyInfo) && SUCCEEDED(platform->camera.topologyResult)) {
        *object = static_cast<IKsTopologyInfo*>(new Topology(platform));
        return S_OK;
    }
    *object = nullptr;
    return IsEqualIID(iid, IID_KsTopologyInfo) ? platform->camera.topologyResult : E_NOINTERFACE;
}

inline STDMETHODIMP MediaSource::CreatePresentationDescriptor(IMFPresentationDescriptor** presentation)
{
    *presentation = nullptr;
    if (FAILED(platform->camera.presentationResult))
        return platform->camera.presentationResult;
    *presentation = new PresentationDescriptor(platform);
    return S_OK;
}

inline STDMETHODIMP Activate::ActivateObject(REFIID iid, void** object)
{
    *object = nullptr;
    if (FAILED(platform->camera.activateResult))
        return platform->camera.activateResult;
    if (!IsEqualIID(iid, IID_IMFMediaSource))
        return E_NOINTERFACE;
    platform->activated.push_back(index);
    *object = static_cast<IMFMediaSource*>(new MediaSource(platform));
    return S_OK;
}

inline SourceReader::SourceReader(Platform* platform, IMFSourceReaderCallback* callback)
    : platform(platform), callback(callback), inlineReadsLeft(platform->camera.inlineReads)
{
    worker = std::thread([this] { serve(); });
}

inline STDMETHODIMP SourceReader::SetStreamSelection(DWORD stream, BOOL selected)
{
    std::lock_guard<std::mutex> lock(mutex);
    selections.push_back({ stream, selected });
    return platform->camera.selectResult;
}

inline STDMETHODIMP SourceReader::SetCurrentMediaType(DWORD stream, DWORD*, IMFMediaType* type)
{
    GUID subtype = {};
    type->GetGUID(MF_MT_SUBTYPE, &subtype);
    std::lock_guard<std::mutex> lock(mutex);
    typeStreams.push_back(stream);
    typeSubtypes.push_back(subtype);
    return platform->camera.setTypeResult;
}

inline STDMETHODIMP SourceReader::ReadSample(DWORD stream, DWORD, DWORD*, DWORD*, LONGLONG*, IMFSample**)
{
    if (beforeRead)
        beforeRead();
    HRESULT result = platform->camera.readResult;
    bool answerNow = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        readStreams.push_back(stream);
        if (FAILED(result))
            return result;
        int now = ++outstandingReads;
        if (now > mostOutstandingReads)
            mostOutstandingReads = now;
        answerNow = inlineReadsLeft > 0;
        if (answerNow)
            inlineReadsLeft--;
        else
            pendingReads++;
    }
    if (answerNow)
        answer(Delivery::Frame);
    else
        wake.notify_all();
    return S_OK;
}

inline STDMETHODIMP SourceReader::Flush(DWORD stream)
{
    int dropped = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        flushes.push_back(stream);
        dropped = pendingReads;
        pendingReads = 0;
        if (platform->camera.flushAnswer != FlushAnswer::Inline)
            outstandingReads -= dropped;
        if (platform->camera.flushAnswer == FlushAnswer::Never)
            return S_OK;
        if (platform->camera.flushAnswer == FlushAnswer::AfterWaiterReady)
            pendingFlushes++;
    }
    if (platform->camera.flushAnswer == FlushAnswer::Inline) {
        for (int i = 0; i < dropped; i++)
            answer(Delivery::NullSample);
        callback->OnFlush(MF_SOURCE_READER_ALL_STREAMS);
        return S_OK;
    }
    wake.notify_all();
    return S_OK;
}

inline void SourceReader::answer(Delivery delivery)
{
    outstandingReads--;
    uint32_t frameNumber = framesDelivered;
    IMFSample* sample =
        delivery == Delivery::NullSample ? nullptr : makeSample(delivery, frameNumber, platform->camera.fillSample);
    HRESULT status = delivery == Delivery::FailStatus ? MF_E_HW_MFT_FAILED_START_STREAMING : S_OK;
    callback->OnReadSample(status, 0, 0, static_cast<LONGLONG>(frameNumber) * 1111111, sample);
    if (sample != nullptr)
        sample->Release();
    framesDelivered++;
}

inline void SourceReader::serve()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return quit || pendingReads > 0 || pendingFlushes > 0; });
        if (quit)
            return;
        if (pendingFlushes > 0) {
            pendingFlushes--;
            lock.unlock();
            // A real reader finishes a flush on a work queue well after the
            // call returned. Taking the camera object's sample lock here waits
            // until a StreamStop that flushes has begun its wait for OnFlush.
            PTDevice* device = static_cast<PTDevice*>(callback);
            { std::lock_guard<std::mutex> ready(device->sampleLock); }
            callback->OnFlush(MF_SOURCE_READER_ALL_STREAMS);
            lock.lock();
            continue;
        }
        DWORD interval = platform->camera.frameIntervalMs;
        if (interval > 0) {
            wake.wait_for(lock, std::chrono::milliseconds(interval), [this] { return quit || pendingFlushes > 0; });
            if (quit)
                return;
            if (pendingFlushes > 0 || pendingReads == 0)
                continue;  // the flush dropped the read
        }
        pendingReads--;
        Delivery delivery = Delivery::Frame;
        if (!scripted.empty()) {
            delivery = scripted.front();
            scripted.pop_front();
        }
        lock.unlock();
        answer(delivery);
        lock.lock();
    }
}

// ---- debug lines ----------------------------------------------------------

// Collects every printed debug line while it is installed.
class DebugLines {
public:
    DebugLines()
    {
        current() = this;
        previous = debugSink;
        debugSink = &DebugLines::sink;
    }
    ~DebugLines()
    {
        debugSink = previous;
        current() = nullptr;
    }
    std::vector<std::wstring> lines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return collected;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        collected.clear();
    }
    int count(const std::wstring& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const std::wstring& l : collected)
            n += l == line;
        return n;
    }
    bool has(const std::wstring& line) { return count(line) > 0; }
    // Called with each line on the thread that printed it, after the line is
    // collected: a test can hold that thread there. Set it while no other
    // thread prints.
    std::function<void(const std::wstring&)> onLine;
    bool hasStarting(const std::wstring& prefix)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::wstring& l : collected)
            if (l.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }
    // Position of the first line equal to line, or -1.
    int indexOf(const std::wstring& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (size_t i = 0; i < collected.size(); i++)
            if (collected[i] == line)
                return static_cast<int>(i);
        return -1;
    }

private:
    static DebugLines*& current()
    {
        static DebugLines* installed = nullptr;
        return installed;
    }
    static void sink(const wchar_t* line)
    {
        DebugLines* self = current();
        if (self == nullptr)
            return;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->collected.push_back(line);
        }
        if (self->onLine)
            self->onLine(line);
    }
    DebugSink previous;
    std::mutex mutex;
    std::vector<std::wstring> collected;
};

// Polls until done() holds or the time runs out.
inline bool waitUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(1);
    }
    return true;
}

}  // namespace fake
