// The camera object against a fake camera: the device search by USB ids, the
// start-ups it makes and undoes, the extension-unit probe, the format listing,
// the control requests and its reference counting.
#include "cameraFakes.h"

#include "camera/win/PTDevice.h"
#include "camera/win/cameraPlatform.h"

#include <gtest/gtest.h>

#include <mfapi.h>

namespace {

// Each test installs the fake platform first. TearDown deletes any device still open, then
// requires every fake COM object to be released before the fakes are removed.
class CameraDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform.install();
    }
    void TearDown() override
    {
        delete device;
        device = nullptr;
        EXPECT_EQ(fake::liveObjects().load(), 0) << "fake camera objects still referenced";
        platform.uninstall();
    }
    // Builds a fresh PTDevice and runs Init with the camera's vendor and product ids. The tests
    // expect 0 on success and 1 on failure, and the fixture keeps the device so TearDown can
    // delete it.
    uint32_t open()
    {
        device = new PTDevice();
        return device->Init(CAMERA_VENDOR_ID, CAMERA_PRODUCT_ID);
    }
    // The probes sent to one node, as (slot, answer) pairs of the request log.
    std::vector<int> probedSlots(DWORD nodeId, const std::vector<fake::Request>& requests)
    {
        // A request counts as a probe of slot k when its 16-byte property set equals
        // extensionUnitIdText[k]. Slots come out in log order, so the result also shows the order
        // of probing.
        std::vector<int> slots;
        for (const fake::Request& r : requests)
            if (r.nodeId == nodeId)
                for (int k = 0; k < EXTENSION_UNIT_COUNT; k++)
                    if (std::memcmp(&r.set, extensionUnitIdText[k], 16) == 0)
                        slots.push_back(k);
        return slots;
    }

    fake::Platform platform;
    // Collects the debug text lines written while the device runs; tests clear it between cases.
    fake::DebugLines debug;
    PTDevice* device = nullptr;
};

// Devices are tried in list order, and the first link containing the lower-case id text is
// activated. An upper-case link does not match and an empty link is skipped; the activated index
// is the link's position in the list.
TEST_F(CameraDevice, FindsTheFirstDeviceWhoseLinkHoldsTheIds)
{
    const std::wstring other = L"\\\\?\\usb#vid_046d&pid_0825&mi_00#6&1a2b3c4d&0&0000#{e5323777-f976}\\global";
    const std::wstring upper = L"\\\\?\\USB#VID_355A&PID_0203&MI_00#6&1A2B3C4D&0&0000#{E5323777-F976}\\GLOBAL";
    struct Case {
        const char* name;
        std::vector<std::wstring> links;
        uint32_t result;
        int activated;  // -1: none
    } cases[] = {
        { "no capture device", {}, 1, -1 },
        { "other ids only", { other }, 1, -1 },
        { "ids in upper case", { upper }, 1, -1 },
        { "the camera", { fake::cameraLink(0) }, 0, 0 },
        { "two cameras: the first listed", { other, fake::cameraLink(1), fake::cameraLink(2) }, 0, 1 },
        { "unreadable link passed over", { L"", fake::cameraLink(3) }, 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debug.clear();
        platform.activated.clear();
        platform.camera.links = c.links;
        EXPECT_EQ(open(), c.result);
        // Without a match nothing is activated, the source pointer stays null and Init reports
        // failure.
        if (c.activated < 0) {
            EXPECT_TRUE(platform.activated.empty());
            EXPECT_TRUE(debug.has(L"mfOpen: no devices found\n"));
            EXPECT_EQ(device->pVideoSource, nullptr);
        } else {
            ASSERT_EQ(platform.activated.size(), 1u);
            EXPECT_EQ(platform.activated[0], c.activated);
            EXPECT_TRUE(debug.has(L"Found Device, index: " + std::to_wstring(c.activated) + L"\n"));
            EXPECT_TRUE(debug.has(L"mfOpen: selectedDeviceIdx - " + std::to_wstring(c.activated) + L"\n"));
            // The logged path is the chosen device's link; in the two-camera case that is the
            // second entry.
            EXPECT_TRUE(debug.has(L"vidPidStr: vid_355a&pid_0203, szDevicePath: " + c.links[c.activated] + L"\n"));
            EXPECT_TRUE(debug.has(L"Init: Success\n"));
        }
        // Init done is logged exactly once, whether or not a device was found.
        EXPECT_EQ(debug.count(L"Init done\n"), 1);
        // Each case deletes its own device so the next case starts with zero live fake objects.
        delete device;
        device = nullptr;
        EXPECT_EQ(fake::liveObjects().load(), 0);
    }
}

// A failed start-up stops Init before the next one, and the destructor undoes only what succeeded.
// When COM is refused there is no MFStartup, no CoUninitialize and no MFShutdown.
TEST_F(CameraDevice, UndoesExactlyTheStartUpsThatSucceeded)
{
    struct Case {
        const char* name;
        HRESULT coInit;
        HRESULT mfStartup;
        bool plugged;
        uint32_t result;
        int mfStartups;
        const wchar_t* line;
    } cases[] = {
        { "COM refused", RPC_E_CHANGED_MODE, S_OK, true, 1, 0, L"PTDevice::Init() - CoInitializeEx error\n" },
        { "Media Foundation refused", S_OK, E_OUTOFMEMORY, true, 1, 1, L"PTDevice::Init() - MFStartup error\n" },
        { "COM already started on the thread", S_FALSE, S_OK, true, 0, 1, L"Init: Success\n" },
        { "no camera", S_OK, S_OK, false, 1, 1, L"mfOpen: no devices found\n" },
        { "camera opened", S_OK, S_OK, true, 0, 1, L"Init: Success\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debug.clear();
        // The counters accumulate across opens, so each case zeroes them first.
        platform.coInits = platform.coUninits = platform.mfStartups = platform.mfShutdowns = 0;
        platform.coInitResult = c.coInit;
        platform.mfStartupResult = c.mfStartup;
        platform.plugged = c.plugged;
        EXPECT_EQ(open(), c.result);
        EXPECT_TRUE(debug.has(c.line));
        EXPECT_EQ(platform.coInits.load(), 1);
        EXPECT_EQ(platform.mfStartups.load(), c.mfStartups);
        delete device;
        device = nullptr;
        // S_FALSE counts as success, so the already-started case still owes one CoUninitialize.
        // MFShutdown is owed only when both steps succeeded: E_OUTOFMEMORY from MFStartup gives
        // one CoUninitialize and no MFShutdown.
        bool comStarted = SUCCEEDED(c.coInit);
        bool mfStarted = comStarted && SUCCEEDED(c.mfStartup);
        EXPECT_EQ(platform.coUninits.load(), comStarted ? 1 : 0);
        EXPECT_EQ(platform.mfShutdowns.load(), mfStarted ? 1 : 0);
        // The destructor runs and logs for failed opens as well as successful ones.
        EXPECT_TRUE(debug.has(L"PTDevice::~PTDevice()\n"));
    }
}

// Every unit control must be released while COM is still up; the fake counts any release made
// after CoUninitialize.
TEST_F(CameraDevice, UnitControlsAreReleasedBeforeComEnds)
{
    ASSERT_EQ(open(), 0u);
    for (const ExtensionUnitNode& node : device->nodes)
        ASSERT_NE(node.control, nullptr);
    delete device;
    device = nullptr;
    EXPECT_EQ(platform.coUninits.load(), 1);
    EXPECT_EQ(platform.controlsReleasedWithoutCom.load(), 0) << "controls released after COM was shut down";
}

// In the standard fake camera, node 0 has another type and node k+1 holds unit slot k. Each probe
// is a GET with no data buffer, and a unit counts as found when the node answers that more data is
// needed.
TEST_F(CameraDevice, FindsEachUnitOnItsNodeByTheMoreDataAnswer)
{
    ASSERT_EQ(open(), 0u);
    for (int slot = 0; slot < EXTENSION_UNIT_COUNT; slot++) {
        EXPECT_NE(device->nodes[slot].control, nullptr) << slot;
        EXPECT_EQ(device->nodes[slot].nodeId, static_cast<uint32_t>(slot + 1)) << slot;
    }
    std::vector<fake::Request> requests = platform.takeRequests();
    EXPECT_TRUE(probedSlots(0, requests).empty()) << "a node of another type is never probed";
    // Node 4 holds the sys unit: slots 0 to 3 are asked, and no more.
    EXPECT_EQ(probedSlots(4, requests), (std::vector<int>{ 0, 1, 2, 3 }));
    // The log was not drained, so every request sent during open must be a probe, carrying no
    // control id and no data.
    for (const fake::Request& r : requests) {
        EXPECT_EQ(r.id, 0u);
        EXPECT_EQ(r.flags, 0x10000001u);
        EXPECT_EQ(r.requestLength, 32u);
        EXPECT_EQ(r.dataLength, 0u);
        EXPECT_FALSE(r.hadData);
    }
    // The unit ids are the ASCII texts themselves.
    EXPECT_EQ(device->extensionUnitGuids[UNIT_SYS].Data1, 0x2D317470u);
    EXPECT_EQ(device->extensionUnitGuids[UNIT_CUST].Data4[3], 0x74);
}

TEST_F(CameraDevice, TopologyCornerCases)
{
    using fake::MORE_DATA;
    using fake::SET_NOT_FOUND;
    const GUID DEV = NODETYPE_DEV_SPECIFIC;
    // Answers are listed in probe order, slot 0 first.
    auto answers = [](std::initializer_list<HRESULT> a) { return std::vector<HRESULT>(a); };
    struct Case {
        const char* name;
        std::vector<fake::Node> nodes;
        // Expected node per slot, -1 = no control.
        std::vector<int> slotNodes;
        const wchar_t* line;
    } cases[] = {
        { "one node answers for oem and sys: the lower slot only",
          { fake::Node{ DEV, answers({ SET_NOT_FOUND, MORE_DATA, SET_NOT_FOUND, MORE_DATA }) } },
          { -1, 0, -1, -1, -1, -1, -1 }, nullptr },
        { "two nodes answer for sys: the higher node",
          { fake::unitNode(UNIT_SYS), fake::unitNode(UNIT_OEM), fake::unitNode(UNIT_SYS) },
          { -1, 1, -1, 2, -1, -1, -1 }, nullptr },
        { "success is not found",
          { fake::Node{ DEV, answers({ S_OK, S_OK, S_OK, S_OK, S_OK, S_OK, S_OK }) } },
          { -1, -1, -1, -1, -1, -1, -1 }, nullptr },
        { "success before the more-data answer",
          { fake::Node{ DEV, answers({ S_OK, E_FAIL, MORE_DATA }) } },
          { -1, -1, 0, -1, -1, -1, -1 }, nullptr },
        { "no vendor-specific node",
          { fake::Node{ fake::NODETYPE_OTHER, answers({ MORE_DATA }) } },
          { -1, -1, -1, -1, -1, -1, -1 }, nullptr },
        { "node type unreadable",
          { fake::Node{ DEV, answers({ MORE_DATA }), E_FAIL }, fake::unitNode(UNIT_OEM) },
          { -1, 1, -1, -1, -1, -1, -1 }, L"mfOpen: pKsTopologyInfo->get_NodeType() error: 80004005\n" },
        { "node object refused",
          { fake::Node{ DEV, answers({ MORE_DATA }), S_OK, E_OUTOFMEMORY }, fake::unitNode(UNIT_OEM) },
          { -1, 1, -1, -1, -1, -1, -1 }, L"mfOpen: pKsTopologyInfo->CreateNodeInstance() error: 8007000E\n" },
        { "node without property interface",
          { fake::Node{ DEV, answers({ MORE_DATA }), S_OK, S_OK, false }, fake::unitNode(UNIT_OEM) },
          { -1, 1, -1, -1, -1, -1, -1 }, L"mfOpen: pUnknown->QueryInterface() error: 80004002\n" },
    };
    // Probing a node stops at its first MORE_DATA answer, so the first case binds slot 1 and never
    // asks about slot 3. A later node answering for a slot replaces an earlier one, so sys goes to
    // node 2. None of these problems fails the open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debug.clear();
        platform.camera.nodes = c.nodes;
        // Expected node ids are positions in the fake node list: the unitNode(UNIT_OEM) placed
        // second binds slot 1 to node 1, while the broken first node is skipped with its HRESULT
        // logged in hex.
        EXPECT_EQ(open(), 0u);
        for (int slot = 0; slot < EXTENSION_UNIT_COUNT; slot++) {
            if (c.slotNodes[slot] < 0) {
                EXPECT_EQ(device->nodes[slot].control, nullptr) << "slot " << slot;
            } else {
                EXPECT_NE(device->nodes[slot].control, nullptr) << "slot " << slot;
                EXPECT_EQ(device->nodes[slot].nodeId, static_cast<uint32_t>(c.slotNodes[slot])) << "slot " << slot;
            }
        }
        if (c.line != nullptr)
            EXPECT_TRUE(debug.has(c.line));
        delete device;
        device = nullptr;
        EXPECT_EQ(fake::liveObjects().load(), 0);
    }
}

// Each of these failures makes Init return 1 without the success line, yet every fake object
// already obtained is still released.
TEST_F(CameraDevice, TopologyOrDescriptorFailuresFailTheOpen)
{
    struct Case {
        const char* name;
        void (*apply)(fake::Camera&);
        const wchar_t* line;
    } cases[] = {
        { "no topology", [](fake::Camera& c) { c.topologyResult = E_NOINTERFACE; },
          L"mfOpen: pVideoSource->QueryInterface() error: 80004002\n" },
        { "no presentation descriptor", [](fake::Camera& c) { c.presentationResult = MF_E_SHUTDOWN; },
          L"mfOpen: pVideoSource->CreatePresentationDescriptor() error: C00D3E85\n" },
        { "no stream count", [](fake::Camera& c) { c.streamCountResult = E_UNEXPECTED; },
          L"mfOpen: pPresentationDescriptor->GetStreamDescriptorCount() error: 8000FFFF\n" },
        { "activation refused", [](fake::Camera& c) { c.activateResult = E_ACCESSDENIED; },
          L"mfOpen: ActivateObject() error: 80070005\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debug.clear();
        // Starting from a fresh standard camera keeps one case's broken result from reaching the
        // next.
        platform.camera = fake::standardCamera();
        c.apply(platform.camera);
        EXPECT_EQ(open(), 1u);
        EXPECT_TRUE(debug.has(c.line));
        EXPECT_FALSE(debug.has(L"Init: Success\n"));
        EXPECT_EQ(debug.count(L"Init done\n"), 1);
        delete device;
        device = nullptr;
        EXPECT_EQ(fake::liveObjects().load(), 0);
    }
}

// Only Y16 and UYVY types are recorded. Each row keeps its stream index, its index among that
// stream's types, the Y16 flag and the frame size. Other subtypes are passed over but still use up
// a type index, as the YUY2 at index 0 shows.
TEST_F(CameraDevice, ListsY16AndUyvyFormats)
{
    using fake::Format;
    using fake::Stream;
    std::vector<Format> twenty;
    // Alternating Y16 and UYVY, all usable, so the table fills up.
    for (int k = 0; k < 20; k++)
        twenty.push_back(k % 2 ? fake::uyvy() : fake::y16());
    Format noSize = fake::y16();
    noSize.hasFrameSize = false;
    Format unreadable = fake::y16();
    unreadable.getResult = E_FAIL;
    Format noMajor = fake::y16();
    noMajor.majorResult = E_FAIL;
    Format noSubtype = fake::uyvy();
    noSubtype.subtypeResult = MF_E_ATTRIBUTENOTFOUND;
    Format yuy2{ fake::SUBTYPE_YUY2, true, 640, 480 };
    // One stream whose descriptor cannot be read and one whose type handler fails; either ends the
    // whole listing.
    Stream unreadableStream;
    unreadableStream.descriptorResult = E_FAIL;
    Stream noHandler;
    noHandler.handlerResult = E_FAIL;

    struct Row {
        uint32_t streamIdx, typeIdx, isY16, width, height;
    };
    struct Case {
        const char* name;
        std::vector<Stream> streams;
        std::vector<Row> rows;
        const wchar_t* line;
    } cases[] = {
        { "Y16 and UYVY in order, others passed over",
          { Stream{ { yuy2, fake::uyvy(), fake::y16(160, 120) } }, Stream{ { fake::y16(80, 60) } } },
          { { 0, 1, 0, 640, 480 }, { 0, 2, 1, 160, 120 }, { 1, 0, 1, 80, 60 } }, nullptr },
        { "no frame size: 0 x 0", { Stream{ { noSize } } }, { { 0, 0, 1, 0, 0 } }, nullptr },
        { "media type 2 unreadable: the stream ends, the next is listed",
          { Stream{ { fake::y16(), fake::uyvy(), unreadable, fake::y16() } }, Stream{ { fake::uyvy(320, 240) } } },
          { { 0, 0, 1, 160, 120 }, { 0, 1, 0, 640, 480 }, { 1, 0, 0, 320, 240 } },
          L"mfOpen: pMediaTypeHandler->GetMediaTypeByIndex(2) error: 80004005\n" },
        { "major type unreadable ends the stream",
          { Stream{ { fake::y16(), noMajor, fake::y16() } } }, { { 0, 0, 1, 160, 120 } },
          L"mfOpen: pMediaType->GetMajorType() error: 80004005\n" },
        { "subtype unreadable ends the stream",
          { Stream{ { fake::uyvy(), noSubtype, fake::y16() } }, Stream{ { fake::y16() } } },
          { { 0, 0, 0, 640, 480 }, { 1, 0, 1, 160, 120 } },
          L"mfOpen: pMediaType->GetGUID(MF_MT_SUBTYPE) error: C00D36E6\n" },
        { "stream descriptor unreadable ends the listing",
          { Stream{ { fake::y16() } }, unreadableStream, Stream{ { fake::y16() } } }, { { 0, 0, 1, 160, 120 } },
          L"mfOpen: pPresentationDescriptor->GetStreamDescriptorByIndex() error: 80004005\n" },
        { "type handler refused ends the listing",
          { noHandler, Stream{ { fake::y16() } } }, {},
          L"mfOpen: pStreamDescriptor->GetMediaTypeHandler() error: 80004005\n" },
        { "no stream at all", {}, {}, L"StreamDescriptorCount: 0\n" },
    };
    // A failure among one stream's types ends that stream only, while descriptor or handler
    // failures stop the listing. In every case Init still succeeds with the rows gathered so far.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debug.clear();
        platform.camera.streams = c.streams;
        EXPECT_EQ(open(), 0u);
        ASSERT_EQ(device->mediaTypeCount, c.rows.size());
        for (size_t i = 0; i < c.rows.size(); i++) {
            const MediaTypeEntry& got = device->mediaTypes[i];
            EXPECT_EQ(got.streamIdx, c.rows[i].streamIdx) << i;
            EXPECT_EQ(got.typeIdx, c.rows[i].typeIdx) << i;
            EXPECT_EQ(got.isY16, c.rows[i].isY16) << i;
            EXPECT_EQ(got.width, c.rows[i].width) << i;
            EXPECT_EQ(got.height, c.rows[i].height) << i;
            EXPECT_TRUE(debug.has(L"Init: typeIdx - " + std::to_wstring(c.rows[i].typeIdx) + L", width - " +
                                  std::to_wstring(c.rows[i].width) + L", height - " +
                                  std::to_wstring(c.rows[i].height) + L"\n"));
        }
        // Rows past the count must stay zeroed up to MEDIA_TYPE_ROWS.
        for (size_t i = c.rows.size(); i < MEDIA_TYPE_ROWS; i++)
            EXPECT_EQ(device->mediaTypes[i].width + device->mediaTypes[i].typeIdx, 0u) << "row " << i << " not zero";
        if (c.line != nullptr)
            EXPECT_TRUE(debug.has(c.line));
        EXPECT_TRUE(debug.has(L"Init: Success\n"));
        delete device;
        device = nullptr;
        EXPECT_EQ(fake::liveObjects().load(), 0);
    }

    // Twenty usable formats: sixteen rows, and the later streams are not looked at.
    debug.clear();
    // Once sixteen rows are filled the listing stops. Stream 0 logs its count of 20, but stream 1
    // never logs its count of 1.
    platform.camera.streams = { Stream{ twenty }, Stream{ { fake::y16() } } };
    EXPECT_EQ(open(), 0u);
    EXPECT_EQ(device->mediaTypeCount, 16u);
    EXPECT_EQ(device->mediaTypes[15].typeIdx, 15u);
    EXPECT_EQ(device->mediaTypes[15].streamIdx, 0u);
    EXPECT_EQ(debug.count(L"mediaTypeCount: 20\n"), 1);
    EXPECT_EQ(debug.count(L"mediaTypeCount: 1\n"), 0);
}

// A control selector names a unit slot and a control id. The request goes to the node found for
// that unit, with the caller's buffer length as its data length.
TEST_F(CameraDevice, ControlRequestsGoToTheUnitsNode)
{
    ASSERT_EQ(open(), 0u);
    platform.takeRequests();

    char part[32];
    // Filling with 0x55 shows that the reply overwrites all 32 bytes.
    std::memset(part, 0x55, sizeof part);
    EXPECT_EQ(device->CtrlGet(CTRL_OEM_PART_NUMBER, part, sizeof part), 0u);
    EXPECT_EQ(std::memcmp(part, platform.camera.partNumber.data(), 32), 0);
    uint8_t serial[8];
    EXPECT_EQ(device->CtrlGet(CTRL_SYS_SERIAL_NUMBER, serial, sizeof serial), 0u);
    // The fake's serial bytes decode to 12345.
    EXPECT_EQ(serialNumberFromBytes(serial), 12345);
    const uint8_t value = 0;
    device->CtrlSet(CTRL_SYS_CONTROL_17, &value, 1);

    std::vector<fake::Request> requests = platform.takeRequests();
    // The probes from open were drained above, so only the three control requests remain.
    ASSERT_EQ(requests.size(), 3u);
    struct Expected {
        DWORD nodeId;
        int slot;
        ULONG id, flags, dataLength;
    } expected[] = {
        { 2, UNIT_OEM, 8, 0x10000001, 32 },
        { 4, UNIT_SYS, 3, 0x10000001, 8 },
        { 4, UNIT_SYS, 17, 0x10000002, 1 },
    };
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(requests[i].nodeId, expected[i].nodeId) << i;
        EXPECT_EQ(std::memcmp(&requests[i].set, extensionUnitIdText[expected[i].slot], 16), 0) << i;
        EXPECT_EQ(requests[i].id, expected[i].id) << i;
        // GET and SET requests differ only in the low flag bits, 0x1 against 0x2.
        EXPECT_EQ(requests[i].flags, expected[i].flags) << i;
        EXPECT_EQ(requests[i].requestLength, 32u) << i;
        EXPECT_EQ(requests[i].dataLength, expected[i].dataLength) << i;
    }
    EXPECT_EQ(requests[2].sent, std::vector<uint8_t>{ 0 });
    EXPECT_EQ(device->refCount, 2) << "the reader's reference and the owner's";
}

// A refused request returns 1, logs the HRESULT and leaves the buffer zero-filled instead of
// keeping its old bytes.
TEST_F(CameraDevice, RefusedOrMissingUnitsGiveZeroFilledBuffers)
{
    platform.camera.getResult = static_cast<HRESULT>(0x8007001F);
    platform.camera.setResult = static_cast<HRESULT>(0x80070057);
    platform.camera.nodes.resize(3);  // node 0 other, units agc and oem only
    ASSERT_EQ(open(), 0u);
    platform.takeRequests();

    uint8_t part[32];
    std::memset(part, 0x55, sizeof part);
    EXPECT_EQ(device->CtrlGet(CTRL_OEM_PART_NUMBER, part, sizeof part), 1u);
    // Both ends being zero shows that the 0x55 fill was cleared.
    EXPECT_EQ(part[0] | part[31], 0);
    EXPECT_TRUE(debug.has(L"CtrlGet error - 8007001F\n"));
    const uint8_t value = 7;
    device->CtrlSet(controlSelector(UNIT_OEM, 4), &value, 1);
    EXPECT_TRUE(debug.has(L"CtrlSet error - 80070057\n"));
    std::vector<fake::Request> requests = platform.takeRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].sent, std::vector<uint8_t>{ 7 }) << "a SET sends the caller's data unchanged";

    // The sys unit was not found: nothing is sent, nothing is traced.
    debug.clear();
    uint8_t serial[8];
    std::memset(serial, 0x55, sizeof serial);
    EXPECT_EQ(device->CtrlGet(CTRL_SYS_SERIAL_NUMBER, serial, sizeof serial), 1u);
    EXPECT_EQ(serialNumberFromBytes(serial), 0);
    device->CtrlSet(CTRL_SYS_CONTROL_17, &value, 1);
    uint8_t beyond[4] = { 1, 2, 3, 4 };
    EXPECT_EQ(device->CtrlGet(0x00090001, beyond, sizeof beyond), 1u) << "a slot past the seven units";
    EXPECT_EQ(beyond[0] | beyond[3], 0);
    EXPECT_TRUE(platform.takeRequests().empty());
    EXPECT_TRUE(debug.lines().empty());
}

// A new object starts with one reference. Each successful QueryInterface adds one, a refused one
// sets the out pointer to null and adds none, and the last Release destroys the object.
TEST_F(CameraDevice, QueryInterfaceAndReferenceCount)
{
    PTDevice* object = new PTDevice();
    IUnknown* unknown = nullptr;
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(object));
    IMFSourceReaderCallback* callback = nullptr;
    EXPECT_EQ(object->QueryInterface(IID_IMFSourceReaderCallback, reinterpret_cast<void**>(&callback)), S_OK);
    EXPECT_EQ(callback, static_cast<IMFSourceReaderCallback*>(object));
    EXPECT_EQ(object->refCount, 3);

    // Starting from a non-null value shows that a refusal clears the out pointer.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(IID_IMFSourceReader, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(object->QueryInterface(IID_IMFAsyncCallback, &other), E_NOINTERFACE);
    EXPECT_EQ(object->refCount, 3);

    EXPECT_EQ(object->Release(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_FALSE(debug.has(L"PTDevice::~PTDevice()\n"));
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_TRUE(debug.has(L"PTDevice::~PTDevice()\n"));
    // The constructor's line is the first one logged.
    EXPECT_EQ(debug.indexOf(L"PTDevice::PTDevice()\n"), 0);
}

// After Init the source reader holds the device as its callback, no stream is selected and nothing
// is streaming.
TEST_F(CameraDevice, ReaderGetsTheObjectAsCallbackWithoutConverters)
{
    ASSERT_EQ(open(), 0u);
    ASSERT_NE(platform.reader, nullptr);
    EXPECT_EQ(platform.reader->callback, static_cast<IMFSourceReaderCallback*>(device));
    EXPECT_NE(device->pVideoReader, nullptr);
    EXPECT_NE(device->pVideoSource, nullptr);
    EXPECT_EQ(device->selectedStreamIdx, -1);
    EXPECT_EQ(device->isStreaming, 0);
    // Init logs these lines in this order; each must be found after the one before it.
    const wchar_t* order[] = {
        L"PTDevice::Init()\n", L"Found Device, index: 0\n", L"mfOpen: selectedDeviceIdx - 0\n",
        L"ActivateObject done\n", L"MFCreateAttributes done\n", L"SetUINT32 done\n",
        L"MFCreateSourceReaderFromMediaSource done\n", L"StreamDescriptorCount: 1\n", L"mediaTypeCount: 2\n",
        L"Init: Success\n", L"Init done\n",
    };
    int last = -1;
    for (const wchar_t* line : order) {
        int at = debug.indexOf(line);
        EXPECT_GT(at, last) << std::string(line, line + wcslen(line));
        last = at;
    }
}

}  // namespace
