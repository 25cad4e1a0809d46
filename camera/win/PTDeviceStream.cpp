// The camera's temperature stream: StreamStart picks the first Y16 format and
// issues the first read, OnReadSample turns each sample into the shared device
// frame and re-arms the read, StreamStop ends the chain, flushes the reader and
// deselects the stream. Exactly one read is outstanding while the stream runs.
#include "camera/win/PTDevice.h"

#include <mferror.h>

#include <chrono>

#include "camera/frameRotation.h"
#include "camera/win/comRef.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/win/appHandles.h"

FrameExchange* volatile pFrameExchange = nullptr;
volatile uint32_t rotation = 0;

namespace {

// Obtains the media type of a format row from the source and makes it the
// reader's current type, selects its stream, flushes it, waits for the camera
// to settle and issues the first read. The descriptors it obtains are released
// on return, newest first.
uint32_t startRow(PTDevice* device, const MediaTypeEntry& row)
{
    ComRef<IMFPresentationDescriptor> presentation;
    ComRef<IMFStreamDescriptor> stream;
    ComRef<IMFMediaTypeHandler> handler;
    ComRef<IMFMediaType> mediaType;

    HRESULT hr = device->pVideoSource->CreatePresentationDescriptor(presentation.put());
    if (hr != S_OK) {
        TsDbg(1, L"StreamStart: pVideoSource->CreatePresentationDescriptor error - %08X\n", hr);
        return 1;
    }
    TsDbg(1, L"StreamStart: GetStreamDescriptorByIndex\n");
    BOOL selected = FALSE;
    hr = presentation->GetStreamDescriptorByIndex(row.streamIdx, &selected, stream.put());
    if (hr != S_OK) {
        TsDbg(1, L"StreamStart: pPresentationDescriptor->GetStreamDescriptorByIndex error - %08X\n", hr);
        return 1;
    }
    TsDbg(1, L"StreamStart: GetMediaTypeHandler\n");
    hr = stream->GetMediaTypeHandler(handler.put());
    if (hr != S_OK)
        return 1;
    TsDbg(1, L"StreamStart: GetMediaTypeByIndex\n");
    hr = handler->GetMediaTypeByIndex(row.typeIdx, mediaType.put());
    if (hr != S_OK) {
        TsDbg(1, L"StreamStart: pMediaTypeHandler->GetMediaTypeByIndex error - %08X\n", hr);
        return 1;
    }

    TsDbg(1, L"StreamStart: SetCurrentMediaType\n");
    hr = device->pVideoReader->SetCurrentMediaType(row.streamIdx, nullptr, mediaType.get());
    if (hr != S_OK) {
        TsDbg(1, L"StreamStart: pVideoReader->SetCurrentMediaType error - %08X\n", hr);
        return 1;
    }
    TsDbg(1, L"StreamStart: SetStreamSelection\n");
    hr = device->pVideoReader->SetStreamSelection(row.streamIdx, TRUE);
    if (hr != S_OK) {
        TsDbg(1, L"StreamStart: pVideoReader->SetStreamSelection error - %08X\n", hr);
        return 1;
    }
    TsDbg(1, L"StreamStart: Flush\n");
    hr = device->pVideoReader->Flush(row.streamIdx);
    if (hr != S_OK)
        TsDbg(1, L"StreamStart: pVideoReader->Flush error - %08X\n", hr);
    Sleep(50);

    // The stream must be known before the first read: its sample may come
    // back before ReadSample returns.
    device->streamedStreamIdx = row.streamIdx;
    device->queueEnable = 1;
    hr = device->pVideoReader->ReadSample(row.streamIdx, 0, nullptr, nullptr, nullptr, nullptr);
    if (hr != S_OK) {
        TsDbg(1, L"StreamStart: pVideoReader->ReadSample error - %08X\n", hr);
        if (hr == MF_E_INVALIDREQUEST)
            TsDbg(1, L"StreamStart: pVideoReader->ReadSample error - MF_E_INVALIDREQUEST\n");
        else if (hr == MF_E_NOTACCEPTING)
            TsDbg(1, L"StreamStart: pVideoReader->ReadSample error - MF_E_NOTACCEPTING\n");
        device->queueEnable = 0;
        return 1;
    }

    const uint8_t value = 0;
    device->CtrlSet(CTRL_SYS_CONTROL_17, &value, 1);
    return 0;
}

}

uint32_t PTDevice::StreamStart()
{
    TsDbg(1, L"StreamStart:\n");
    if (isStreaming == 1)
        StreamStop();

    for (uint32_t i = 0; i < mediaTypeCount; i++)
        TsDbg(1, L"StreamStart: typeIdx - %d, width - %d, height - %d\n", static_cast<int>(mediaTypes[i].typeIdx),
              static_cast<int>(mediaTypes[i].width), static_cast<int>(mediaTypes[i].height));

    uint32_t result = 1;
    for (uint32_t i = 0; i < mediaTypeCount; i++) {
        if (mediaTypes[i].isY16 == 1) {
            selectedStreamIdx = static_cast<int32_t>(i);
            break;
        }
    }
    if (selectedStreamIdx < 0 || selectedStreamIdx >= static_cast<int32_t>(mediaTypeCount)) {
        TsDbg(1, L"StreamStart: selectedStreamIdx < 0\n");
    } else {
        isY16 = 1;
        const MediaTypeEntry& row = mediaTypes[selectedStreamIdx];
        TsDbg(1, L"StreamStart: idx - %d, typeIdx - %d, width - %d, height - %d\n", selectedStreamIdx,
              static_cast<int>(row.typeIdx), static_cast<int>(row.width), static_cast<int>(row.height));
        result = startRow(this, row);
        if (result == 0)
            isStreaming = 1;
    }
    TsDbg(1, L"StreamStart: %d\n", static_cast<int>(result));
    return result;
}

void PTDevice::StreamStop()
{
    TsDbg(1, L"StreamStop:\n");
    queueEnable = 0;
    {
        std::unique_lock<std::mutex> lock(sampleLock);
        if (pVideoReader != nullptr) {
            // A reader that completes a dropped read inside Flush calls
            // OnReadSample on this thread, under this lock.
            sampleLockOwner = GetCurrentThreadId();
            HRESULT hr = pVideoReader->Flush(MF_SOURCE_READER_ALL_STREAMS);
            sampleLockOwner = 0;
            TsDbg(1, L"Flush: %08X\n", hr);
            // One wait for the reader's OnFlush: the first notification or two
            // seconds end it. The wait lets go of sampleLock, so a sample in
            // progress can be finished meanwhile.
            flushDone.wait_for(lock, std::chrono::seconds(2));
        }
        TsDbg(1, L"Flush finished\n");
    }
    if (isStreaming == 1) {
        TsDbg(1, L"StreamStop: 1\n");
        pVideoReader->SetStreamSelection(streamedStreamIdx, FALSE);
        TsDbg(1, L"StreamStop: 2\n");
    }
    isStreaming = 0;
    selectedStreamIdx = -1;
    TsDbg(1, L"StreamStop: OK\n");
}

namespace {

// Writes one locked sample into the device frame under the frame mutex. A
// buffer too short for a whole 160 x 120 sample is dropped rather than read
// past its end.
void writeDeviceFrame(const BYTE* data, DWORD currentLength)
{
    if (currentLength < static_cast<DWORD>(SAMPLE_BYTES)) {
        TsDbg(1, L"OnReadSample short buffer: %d\n", static_cast<int>(currentLength));
        return;
    }
    FrameExchange* exchange = pFrameExchange;
    DWORD wait = WaitForSingleObject(exchange->hMutex_FrameBuffer, 1000);
    // An abandoned mutex is owned all the same and must be given back.
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
        TsDbg(1, L"WaitForSingleObject: %08X\n", wait);
        return;
    }
    TsDbg(0, L"OnReadSample Y16\n");
    rotateSampleClockwise(data, exchange->frameBuffer);
    ReleaseMutex(exchange->hMutex_FrameBuffer);
    SetEvent(exchange->hEvent_FrameReady);
}

}

// The re-arming read is issued before sampleLock is given back: StreamStop
// clears queueEnable and flushes under the same lock, so a read re-armed here
// either comes before the flush, which drops it, or is not issued at all.
//
// A reader may answer a request inside the call that made it, on the calling
// thread. Such a nested OnReadSample finds sampleLockOwner set to its own
// thread: the lock is held further up its stack (by the OnReadSample that
// re-arms, or by StreamStop's flush), so it goes on without taking it again,
// which would deadlock on the plain mutex. It does not re-arm itself either:
// it leaves the read to the call below it, which issues it once its own
// ReadSample has returned, so that a reader answering every read at once
// cannot grow the stack without end.
STDMETHODIMP PTDevice::OnReadSample(HRESULT status, DWORD streamIndex, DWORD streamFlags, LONGLONG timestamp,
                                    IMFSample* sample)
{
    // The owner may close the object meanwhile: this reference keeps the
    // memory until the callback returns.
    CallbackHold hold(this);
    TsDbg(0, L"OnReadSample hr: %08X\n", status);
    HRESULT hr = S_OK;
    ComRef<IMFMediaBuffer> buffer;
    uint8_t queued = 0;
    {
        const DWORD thread = GetCurrentThreadId();
        const bool nested = sampleLockOwner == thread;
        std::unique_lock<std::mutex> lock(sampleLock, std::defer_lock);
        if (!nested)
            lock.lock();
        if (sample == nullptr) {
            TsDbg(1, L"OnReadSample sample == null\n");
        } else if (FAILED(status)) {
            hr = status;
        } else if (closed) {
            // After Close: the frame hand-over may be gone already.
        } else {
            hr = sample->GetBufferByIndex(0, buffer.put());
            if (FAILED(hr)) {
                TsDbg(1, L"OnReadSample GetBufferByIndex hr: %08X\n", hr);
            } else {
                BYTE* data = nullptr;
                DWORD currentLength = 0;
                HRESULT lockResult = buffer->Lock(&data, nullptr, &currentLength);
                if (FAILED(lockResult)) {
                    TsDbg(1, L"OnReadSample Lock hr: %08X\n", lockResult);
                } else {
                    writeDeviceFrame(data, data != nullptr ? currentLength : 0);
                    buffer->Unlock();
                }
            }
        }

        queued = queueEnable;
        if (queued == 1 && nested) {
            rearmDue = true;
            hr = S_OK;
        } else if (queued == 1) {
            sampleLockOwner = thread;
            do {
                rearmDue = false;
                hr = pVideoReader->ReadSample(streamedStreamIdx, 0, nullptr, nullptr, nullptr, nullptr);
            } while (SUCCEEDED(hr) && rearmDue);
            sampleLockOwner = 0;
        }
    }

    // From here on only this call's own values are used: once the lock is
    // given back the owner may close the object.
    if (queued == 1)
        TsDbg(0, L"OnReadSample ReadSample hr: %08X\n", hr);
    else
        TsDbg(1, L"hr: %08X, queueEnable: %d\n", hr, static_cast<int>(queued));
    if (FAILED(hr))
        TsDbg(1, L"OnReadSample: failed\n");
    TsDbg(0, L"OnReadSample done\n");
    return hr;
}
