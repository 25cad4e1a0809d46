// The camera object's life, its opening (device search, activation, reader,
// extension units, format listing) and its control requests. Streaming is in
// PTDeviceStream.cpp.
#include "camera/win/PTDevice.h"

#include <mfapi.h>
#include <objbase.h>
#include <shlwapi.h>

#include <cstring>

#include "camera/nodeProbe.h"
#include "camera/win/cameraPlatform.h"
#include "camera/win/comRef.h"
#include "camera/win/ksTopology.h"
#include "workstation/debugPrint.h"

// Releases any control the slot still holds.
ExtensionUnitNode::~ExtensionUnitNode()
{
    clear();
}

void ExtensionUnitNode::clear()
{
    // Assigning nothing releases the held control and sets nodeId back to 0.
    assign(0, nullptr);
}

// The new control gets its reference before the old one loses its own, so assigning the control
// already held never lets its count reach zero in between.
void ExtensionUnitNode::assign(uint32_t newNodeId, IKsControl* newControl)
{
    if (newControl != nullptr)
        newControl->AddRef();
    IKsControl* old = control;
    control = newControl;
    nodeId = newNodeId;
    if (old != nullptr)
        old->Release();
}

// refCount starts at 1, the creator's reference, which Close gives up; selectedStreamIdx -1 means
// no stream chosen yet.
PTDevice::PTDevice()
    : queueEnable(0), isY16(0), pVideoSource(nullptr), pVideoReader(nullptr), mediaTypes{}, mediaTypeCount(0),
      selectedStreamIdx(-1), isStreaming(0), refCount(1), streamedStreamIdx(0), sampleLockOwner(0),
      rearmDue(false), comStarted(false), mfStarted(false), platformReleased(false), closed(false), vidPidStr{}
{
    // Only the 16 characters are copied, without the terminator, so each GUID's bytes in memory
    // are its unit's text.
    for (int slot = 0; slot < EXTENSION_UNIT_COUNT; slot++)
        std::memcpy(&extensionUnitGuids[slot], extensionUnitIdText[slot], EXTENSION_UNIT_ID_BYTES);
    TsDbg(1, L"PTDevice::PTDevice()\n");
}

PTDevice::~PTDevice()
{
    // After Close nothing is left to release, and the last reference may go
    // on any thread.
    releasePlatform();
}

// Release may delete the object, so it comes last and nothing touches a member after it.
void PTDevice::Close()
{
    releasePlatform();
    Release();
}

// Runs once, on the capture thread: from Close, or from the destructor of an
// object deleted without it.
void PTDevice::releasePlatform()
{
    // A second call, such as the destructor's after Close, does nothing.
    if (platformReleased)
        return;
    platformReleased = true;
    TsDbg(1, L"PTDevice::~PTDevice()\n");
    if (pVideoSource != nullptr) {
        pVideoSource->Release();
        pVideoSource = nullptr;
    }
    // A callback touches the reader only to re-arm, and re-arms only while
    // it sees queueEnable set under sampleLock; a late callback therefore
    // never reaches the reader released here. Nor does it reach the frame
    // hand-over: it finds the object closed under the same lock, and a
    // callback writing a frame at this moment has finished once the lock
    // is had.
    IMFSourceReader* reader = nullptr;
    {
        std::lock_guard<std::mutex> lock(sampleLock);
        queueEnable = 0;
        closed = true;
        reader = pVideoReader;
        pVideoReader = nullptr;
    }
    // Releasing the reader also drops its reference on this object. It is
    // released outside the lock: its last release may wait for a callback of
    // its own, which may be waiting for the lock.
    if (reader != nullptr)
        reader->Release();
    // The unit controls are COM objects of this thread's apartment, so they
    // go while COM is still up here; the slots are left empty.
    for (ExtensionUnitNode& node : nodes)
        node.clear();
    // Shutdown runs only for a startup that succeeded, MF before COM, the reverse of Init's order.
    if (mfStarted)
        cameraPlatform->mfShutdown();
    if (comStarted)
        cameraPlatform->coUninitialize();
}

STDMETHODIMP PTDevice::QueryInterface(REFIID iid, void** object)
{
    // Only IMFSourceReaderCallback is listed; the null entry ends the table.
    static const QITAB interfaces[] = {
        { &IID_IMFSourceReaderCallback, OFFSETOFCLASS(IMFSourceReaderCallback, PTDevice) },
        { nullptr, 0 },
    };
    return QISearch(this, interfaces, iid, object);
}

STDMETHODIMP_(ULONG) PTDevice::AddRef()
{
    // Interlocked, because references are taken and dropped on the reader's threads as well as the
    // capture thread.
    return static_cast<ULONG>(InterlockedIncrement(&refCount));
}

STDMETHODIMP_(ULONG) PTDevice::Release()
{
    // The count is returned from the local copy, since after delete the member no longer exists.
    LONG count = InterlockedDecrement(&refCount);
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

// OnFlush takes no lock: a reader may call it from inside Flush, while
// StreamStop holds sampleLock on the same thread.
STDMETHODIMP PTDevice::OnFlush(DWORD streamIndex)
{
    CallbackHold hold(this);
    TsDbg(1, L"OnFlush\n");
    // Signals flushDone without sampleLock, as the rule above requires.
    flushDone.notify_one();
    return S_OK;
}

STDMETHODIMP PTDevice::OnEvent(DWORD streamIndex, IMFMediaEvent* event)
{
    CallbackHold hold(this);
    // Events are taken and ignored.
    return S_OK;
}

// Returns 0 once the camera is open, its units probed and its formats listed, and 1 on any
// failure; what was obtained stays held until Close.
uint32_t PTDevice::Init(uint16_t vendorId, uint16_t productId)
{
    TsDbg(1, L"PTDevice::Init()\n");
    formatVidPid(vendorId, productId, vidPidStr);

    uint32_t result = 1;
    IMFActivate** devices = nullptr;
    UINT32 deviceCount = 0;

    // Apartment-threaded: the unit controls then belong to this thread's apartment, which is why
    // releasePlatform frees them before COM goes.
    HRESULT hr = cameraPlatform->coInitializeEx(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (FAILED(hr)) {
        TsDbg(1, L"PTDevice::Init() - CoInitializeEx error\n");
    } else {
        comStarted = true;
        hr = cameraPlatform->mfStartup(MF_VERSION, MFSTARTUP_FULL);
        if (FAILED(hr)) {
            TsDbg(1, L"PTDevice::Init() - MFStartup error\n");
            // COM is undone here and comStarted cleared, so releasePlatform will not uninitialize
            // it a second time.
            cameraPlatform->coUninitialize();
            comStarted = false;
        } else {
            // Set before the device search, so a later failure still has MF shut down by
            // releasePlatform.
            mfStarted = true;
            ComRef<IMFAttributes> search;
            hr = cameraPlatform->mfCreateAttributes(search.put(), 1);
            if (FAILED(hr)) {
                TsDbg(1, L"mfOpen: MFCreateAttributes 1() error: %08X\n", hr);
            } else if (FAILED(hr = search->SetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE,
                                                   MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID))) {
                TsDbg(1, L"mfOpen: SetGUID() error: %08X\n", hr);
            } else if (FAILED(hr = cameraPlatform->mfEnumDeviceSources(search.get(), &devices, &deviceCount))) {
                TsDbg(1, L"mfOpen: MFEnumDeviceSources() error: %08X\n", hr);
                // Cleared so the cleanup below frees nothing the failed call may have left behind.
                devices = nullptr;
                deviceCount = 0;
            } else {
                // The search attributes are no longer needed once the device list exists.
                search.reset();
                result = openDevice(devices, deviceCount);
            }
        }
    }

    // The list is freed on every path: each activation object is released, then the array itself
    // with CoTaskMemFree.
    if (devices != nullptr) {
        for (UINT32 i = 0; i < deviceCount; i++)
            if (devices[i] != nullptr)
                devices[i]->Release();
        CoTaskMemFree(devices);
    }
    TsDbg(1, L"Init done\n");
    return result;
}

// Steps from the device walk to the end of a successful open. Whatever it
// obtains for its own use is released on return; pVideoSource, pVideoReader
// and the controls in nodes stay with the object.
uint32_t PTDevice::openDevice(IMFActivate** devices, UINT32 count)
{
    // The first matching device wins; any later one with the same ids is ignored.
    int selectedDeviceIdx = -1;
    for (UINT32 i = 0; i < count; i++) {
        if (devices[i] == nullptr)
            continue;
        WCHAR* szDevicePath = nullptr;
        UINT32 length = 0;
        HRESULT hr = devices[i]->GetAllocatedString(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK,
                                                    &szDevicePath, &length);
        // A device whose link cannot be read is skipped, not treated as an error.
        if (FAILED(hr) || szDevicePath == nullptr)
            continue;
        TsDbg(1, L"vidPidStr: %ls, szDevicePath: %ls\n", vidPidStr, szDevicePath);
        bool found = deviceLinkMatches(szDevicePath, vidPidStr);
        // The link is freed before the break so a match does not leak it.
        CoTaskMemFree(szDevicePath);
        if (found) {
            TsDbg(1, L"Found Device, index: %d\n", static_cast<int>(i));
            selectedDeviceIdx = static_cast<int>(i);
            break;
        }
    }
    if (selectedDeviceIdx < 0) {
        TsDbg(1, L"mfOpen: no devices found\n");
        return 1;
    }
    TsDbg(1, L"mfOpen: selectedDeviceIdx - %d\n", selectedDeviceIdx);

    // The source goes straight into pVideoSource, so releasePlatform frees it even if a later step
    // fails.
    HRESULT hr = devices[selectedDeviceIdx]->ActivateObject(IID_IMFMediaSource,
                                                            reinterpret_cast<void**>(&pVideoSource));
    if (FAILED(hr)) {
        TsDbg(1, L"mfOpen: ActivateObject() error: %08X\n", hr);
        return 1;
    }
    TsDbg(1, L"ActivateObject done\n");

    ComRef<IMFAttributes> readerSettings;
    hr = cameraPlatform->mfCreateAttributes(readerSettings.put(), 2);
    if (FAILED(hr)) {
        TsDbg(1, L"mfOpen: MFCreateAttributes 2() error: %08X\n", hr);
        return 1;
    }
    TsDbg(1, L"MFCreateAttributes done\n");
    // With converters disabled the reader offers only the camera's own formats, such as Y16 and
    // UYVY, unchanged.
    hr = readerSettings->SetUINT32(MF_READWRITE_DISABLE_CONVERTERS, TRUE);
    if (FAILED(hr)) {
        TsDbg(1, L"mfOpen: SetUINT32() error: %08X\n", hr);
        return 1;
    }
    TsDbg(1, L"SetUINT32 done\n");
    // Giving the reader this object as its callback makes it asynchronous and has it hold a
    // reference on the object.
    hr = readerSettings->SetUnknown(MF_SOURCE_READER_ASYNC_CALLBACK, static_cast<IMFSourceReaderCallback*>(this));
    if (FAILED(hr)) {
        TsDbg(1, L"mfOpen: SetUnknown() error: %08X\n", hr);
        return 1;
    }
    hr = cameraPlatform->mfCreateSourceReaderFromMediaSource(pVideoSource, readerSettings.get(), &pVideoReader);
    if (FAILED(hr)) {
        TsDbg(1, L"mfOpen: MFCreateSourceReaderFromMediaSource() error: %08X\n", hr);
        return 1;
    }
    TsDbg(1, L"MFCreateSourceReaderFromMediaSource done\n");
    readerSettings.reset();

    // Units are found before formats; a failure in either makes Init return 1.
    if (findExtensionUnits() != 0)
        return 1;
    if (listMediaTypes() != 0)
        return 1;

    for (uint32_t i = 0; i < mediaTypeCount; i++)
        TsDbg(1, L"Init: typeIdx - %d, width - %d, height - %d\n", static_cast<int>(mediaTypes[i].typeIdx),
              static_cast<int>(mediaTypes[i].width), static_cast<int>(mediaTypes[i].height));
    TsDbg(1, L"Init: Success\n");
    return 0;
}

namespace {

// One probe of the extension-unit walk: a topology GET of property 0 of the
// slot's unit on the node, with no data buffer.
struct NodeProbe {
    IKsControl* control;
    DWORD nodeId;
    // Indexed by slot, EXTENSION_UNIT_COUNT entries.
    const GUID* unitGuids;
};

// Returns the HRESULT as it stands; with no buffer, a node carrying the unit answers more-data,
// the only answer probeNodeSlot counts.
int32_t probeUnitOnNode(int slot, void* context)
{
    NodeProbe* probe = static_cast<NodeProbe*>(context);
    KSP_NODE request = {};
    request.Property.Set = probe->unitGuids[slot];
    request.Property.Id = 0;
    request.Property.Flags = KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_TOPOLOGY;
    request.NodeId = probe->nodeId;
    ULONG returned = 0;
    return probe->control->KsProperty(&request.Property, sizeof request, nullptr, 0, &returned);
}

}

// Returns 1 only when the topology or its node count is unavailable; a node that fails a step is
// skipped. A slot no node answers for keeps a null control, and CtrlGet and CtrlSet then return at
// once.
uint32_t PTDevice::findExtensionUnits()
{
    ComRef<IKsTopologyInfo> topology;
    HRESULT hr = pVideoSource->QueryInterface(IID_KsTopologyInfo, topology.putVoid());
    if (FAILED(hr)) {
        TsDbg(1, L"mfOpen: pVideoSource->QueryInterface() error: %08X\n", hr);
        return 1;
    }
    DWORD nodeCount = 0;
    hr = topology->get_NumNodes(&nodeCount);
    if (FAILED(hr)) {
        TsDbg(1, L"mfOpen: pKsTopologyInfo->get_NumNodes() error: %08X\n", hr);
        return 1;
    }

    for (DWORD j = 0; j < nodeCount; j++) {
        GUID nodeType = {};
        hr = topology->get_NodeType(j, &nodeType);
        if (FAILED(hr)) {
            TsDbg(1, L"mfOpen: pKsTopologyInfo->get_NodeType() error: %08X\n", hr);
            continue;
        }
        // Only vendor-specific nodes can carry an extension unit.
        if (!IsEqualGUID(nodeType, NODETYPE_DEV_SPECIFIC))
            continue;
        ComRef<IUnknown> nodeObject;
        hr = topology->CreateNodeInstance(j, IID_IUnknown, nodeObject.putVoid());
        if (FAILED(hr)) {
            TsDbg(1, L"mfOpen: pKsTopologyInfo->CreateNodeInstance() error: %08X\n", hr);
            continue;
        }
        ComRef<IKsControl> control;
        hr = nodeObject->QueryInterface(IID_KsControl, control.putVoid());
        if (FAILED(hr)) {
            TsDbg(1, L"mfOpen: pUnknown->QueryInterface() error: %08X\n", hr);
            continue;
        }
        NodeProbe probe = { control.get(), j, extensionUnitGuids };
        int slot = probeNodeSlot(EXTENSION_UNIT_COUNT, probeUnitOnNode, &probe);
        // assign takes its own reference, so the slot keeps the control after the local one goes
        // at the end of the pass; a later node answering for the same slot replaces the earlier.
        if (slot >= 0)
            nodes[slot].assign(j, control.get());
    }
    return 0;
}

// Returns 1 only when the descriptor or its stream count is unavailable; any later failure ends
// the listing with 0, keeping the rows gathered so far.
uint32_t PTDevice::listMediaTypes()
{
    ComRef<IMFPresentationDescriptor> presentation;
    HRESULT hr = pVideoSource->CreatePresentationDescriptor(presentation.put());
    if (FAILED(hr)) {
        TsDbg(1, L"mfOpen: pVideoSource->CreatePresentationDescriptor() error: %08X\n", hr);
        return 1;
    }
    DWORD streamCount = 0;
    hr = presentation->GetStreamDescriptorCount(&streamCount);
    if (FAILED(hr)) {
        TsDbg(1, L"mfOpen: pPresentationDescriptor->GetStreamDescriptorCount() error: %08X\n", hr);
        return 1;
    }
    TsDbg(1, L"StreamDescriptorCount: %d\n", static_cast<int>(streamCount));

    for (DWORD j = 0; j < streamCount; j++) {
        ComRef<IMFStreamDescriptor> stream;
        BOOL selected = FALSE;
        hr = presentation->GetStreamDescriptorByIndex(j, &selected, stream.put());
        if (FAILED(hr)) {
            TsDbg(1, L"mfOpen: pPresentationDescriptor->GetStreamDescriptorByIndex() error: %08X\n", hr);
            return 0;
        }
        ComRef<IMFMediaTypeHandler> handler;
        hr = stream->GetMediaTypeHandler(handler.put());
        if (FAILED(hr)) {
            TsDbg(1, L"mfOpen: pStreamDescriptor->GetMediaTypeHandler() error: %08X\n", hr);
            return 0;
        }
        DWORD typeCount = 0;
        hr = handler->GetMediaTypeCount(&typeCount);
        if (FAILED(hr)) {
            TsDbg(1, L"mfOpen: pMediaTypeHandler->GetMediaTypeCount() error: %08X\n", hr);
            return 0;
        }
        TsDbg(1, L"mediaTypeCount: %d\n", static_cast<int>(typeCount));

        ComRef<IMFMediaType> mediaType;
        for (DWORD k = 0; k < typeCount; k++) {
            hr = handler->GetMediaTypeByIndex(k, mediaType.put());
            if (FAILED(hr)) {
                TsDbg(1, L"mfOpen: pMediaTypeHandler->GetMediaTypeByIndex(%d) error: %08X\n", static_cast<int>(k), hr);
                // A failing type ends this stream's listing; the next stream is still listed.
                break;
            }
            GUID majorType = {};
            hr = mediaType->GetMajorType(&majorType);
            if (FAILED(hr)) {
                TsDbg(1, L"mfOpen: pMediaType->GetMajorType() error: %08X\n", hr);
                break;
            }
            GUID subtype = {};
            hr = mediaType->GetGUID(MF_MT_SUBTYPE, &subtype);
            if (FAILED(hr)) {
                TsDbg(1, L"mfOpen: pMediaType->GetGUID(MF_MT_SUBTYPE) error: %08X\n", hr);
                break;
            }
            // The GUID is passed as its 16 bytes in memory, the layout mediaSubtypeKind reads.
            MediaSubtypeKind kind = mediaSubtypeKind(reinterpret_cast<const uint8_t*>(&subtype));
            if (kind == SUBTYPE_OTHER)
                continue;
            UINT64 frameSize = 0;
            // A type without a frame size is still kept, as a 0 x 0 row.
            bool frameSizeKnown = SUCCEEDED(mediaType->GetUINT64(MF_MT_FRAME_SIZE, &frameSize));
            // A full table ends the whole listing.
            if (!addMediaTypeRow(mediaTypes, &mediaTypeCount, j, k, kind, frameSizeKnown, frameSize))
                return 0;
        }
    }
    return 0;
}

// Zeroes the buffer first, so a failed read leaves zeros. Returns 1 for a slot out of range, a
// unit never found, or any answer other than exactly S_OK, including other success codes.
uint32_t PTDevice::CtrlGet(uint32_t selector, void* data, uint32_t length)
{
    std::memset(data, 0, length);
    uint32_t slot = selectorSlot(selector);
    // The slot is the selector's high half: CTRL_SYS_SERIAL_NUMBER, 0x00030003, is slot 3
    // (UNIT_SYS), control 3.
    if (slot >= EXTENSION_UNIT_COUNT || nodes[slot].control == nullptr)
        return 1;

    KSP_NODE request = {};
    request.Property.Set = extensionUnitGuids[slot];
    request.Property.Id = selectorControl(selector);
    request.Property.Flags = KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_TOPOLOGY;
    request.NodeId = nodes[slot].nodeId;
    ULONG returned = 0;
    IKsControl* control = nodes[slot].control;
    // The call holds its own reference on the control until KsProperty returns.
    control->AddRef();
    HRESULT hr = control->KsProperty(&request.Property, sizeof request, data, length, &returned);
    control->Release();
    if (hr != S_OK) {
        TsDbg(1, L"CtrlGet error - %08X\n", hr);
        return 1;
    }
    return 0;
}

// Reports nothing to the caller: a missing unit is passed over silently, and a failed request is
// only logged.
void PTDevice::CtrlSet(uint32_t selector, const void* data, uint32_t length)
{
    uint32_t slot = selectorSlot(selector);
    if (slot >= EXTENSION_UNIT_COUNT || nodes[slot].control == nullptr)
        return;

    KSP_NODE request = {};
    request.Property.Set = extensionUnitGuids[slot];
    request.Property.Id = selectorControl(selector);
    request.Property.Flags = KSPROPERTY_TYPE_SET | KSPROPERTY_TYPE_TOPOLOGY;
    request.NodeId = nodes[slot].nodeId;
    ULONG returned = 0;
    IKsControl* control = nodes[slot].control;
    control->AddRef();
    // KsProperty's buffer parameter is not const, hence the cast.
    HRESULT hr = control->KsProperty(&request.Property, sizeof request, const_cast<void*>(data), length, &returned);
    control->Release();
    if (hr != S_OK)
        TsDbg(1, L"CtrlSet error - %08X\n", hr);
}
