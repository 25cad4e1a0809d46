// The plain platform functions that the camera object calls: COM and Media
// Foundation start-up and shut-down, attribute stores, the enumeration of video
// capture devices and the creation of the source reader. They are reached
// through `cameraPlatform` so that a test can attach a fake camera: the fake
// hands out its own activation objects, media source, topology, controls and
// source reader, which the camera object then drives through their COM
// interfaces exactly as it drives the real ones.
#pragma once

#include <windows.h>
#include <mfidl.h>
#include <mfreadwrite.h>

class CameraPlatform {
public:
    virtual ~CameraPlatform() = default;
    virtual HRESULT coInitializeEx(DWORD flags);
    virtual void coUninitialize();
    virtual HRESULT mfStartup(ULONG version, DWORD flags);
    virtual HRESULT mfShutdown();
    virtual HRESULT mfCreateAttributes(IMFAttributes** attributes, UINT32 initialSize);
    virtual HRESULT mfEnumDeviceSources(IMFAttributes* attributes, IMFActivate*** devices, UINT32* count);
    virtual HRESULT mfCreateSourceReaderFromMediaSource(IMFMediaSource* source, IMFAttributes* attributes,
                                                        IMFSourceReader** reader);
};

// The production platform.
extern CameraPlatform windowsCameraPlatform;
// The platform in use; tests point it at their fake and back.
extern CameraPlatform* cameraPlatform;
