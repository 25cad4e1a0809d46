// The production side of the camera platform: each call goes straight to the
// Windows function of the same name.
#include "camera/win/cameraPlatform.h"

#include <mfapi.h>
#include <objbase.h>

HRESULT CameraPlatform::coInitializeEx(DWORD flags)
{
    // The first argument of CoInitializeEx is reserved and must be null; flags choose the
    // apartment model for the calling thread.
    return CoInitializeEx(nullptr, flags);
}

void CameraPlatform::coUninitialize()
{
    // Must run on the thread that initialized COM, once for each successful coInitializeEx there.
    CoUninitialize();
}

HRESULT CameraPlatform::mfStartup(ULONG version, DWORD flags)
{
    return MFStartup(version, flags);
}

HRESULT CameraPlatform::mfShutdown()
{
    return MFShutdown();
}

HRESULT CameraPlatform::mfCreateAttributes(IMFAttributes** attributes, UINT32 initialSize)
{
    return MFCreateAttributes(attributes, initialSize);
}

HRESULT CameraPlatform::mfEnumDeviceSources(IMFAttributes* attributes, IMFActivate*** devices, UINT32* count)
{
    // On success the caller owns the returned array and every activation object in it: each object
    // must be released and the array freed with CoTaskMemFree.
    return MFEnumDeviceSources(attributes, devices, count);
}

HRESULT CameraPlatform::mfCreateSourceReaderFromMediaSource(IMFMediaSource* source, IMFAttributes* attributes,
                                                            IMFSourceReader** reader)
{
    return MFCreateSourceReaderFromMediaSource(source, attributes, reader);
}

CameraPlatform windowsCameraPlatform;
// Taking the address of a static object is a constant initialization, so the pointer is already
// set before any dynamic initializer runs.
CameraPlatform* cameraPlatform = &windowsCameraPlatform;
