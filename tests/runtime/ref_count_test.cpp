// Reference counts: what AddRef and Release report, who keeps whom alive, and that every
// release order frees every object.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "runtime_fixture.h"

namespace runtime_test {
namespace {

// Each test makes objects, then checks the count every AddRef or Release returns and how many
// runtime objects are still alive. References run upward: the device holds the root, a buffer
// holds its device, and a stream binding holds its buffer. A bound buffer and its device therefore
// hold each other, and the tests expect the pair to go once no outside reference is left. Nothing
// is released at teardown, so each test must let go of whatever it made.
constexpr DWORD kSceneFvf = D3DFVF_XYZ | D3DFVF_NORMAL;

// Reads the count by taking a reference and giving it back, so Release reports the value from
// before the call. The object must still be alive.
ULONG CountOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Stands apart from RuntimeTest, whose TearDown releases the root itself; here the tests choose
// the release order and drop the root too.
class RefCountTest : public ::testing::Test {
 protected:
  void SetUp() override { liveBefore = swd3d::LiveObjectCount(); }

  // The program's three objects, the buffer bound to stream 0 when `bind` is set.
  void CreateAll(bool bind) {
    root = swd3d::CreateRoot(D3D_SDK_VERSION);
    ASSERT_NE(root, nullptr);
    D3DPRESENT_PARAMETERS parameters = ProgramParameters();
    ASSERT_EQ(CreateProgramDevice(root, &window, &parameters, &device), S_OK);
    ASSERT_EQ(device->CreateVertexBuffer(240, 0, kSceneFvf, D3DPOOL_DEFAULT, &buffer), S_OK);
    if (bind) {
      ASSERT_EQ(device->SetStreamSource(0, buffer, 24), S_OK);
    }
  }

  // Counts only objects made since SetUp, so any that were alive earlier do not disturb the
  // result.
  std::size_t Live() const { return swd3d::LiveObjectCount() - liveBefore; }

  MemoryWindow window{4, 4};
  IDirect3D8* root = nullptr;
  IDirect3DDevice8* device = nullptr;
  IDirect3DVertexBuffer8* buffer = nullptr;
  std::size_t liveBefore = 0;
};

TEST_F(RefCountTest, AddRefAndReleaseReportTheNewCount) {
  IDirect3D8* alone = swd3d::CreateRoot(D3D_SDK_VERSION);
  EXPECT_EQ(Live(), 1u);
  EXPECT_EQ(alone->AddRef(), 2u);
  EXPECT_EQ(alone->AddRef(), 3u);
  EXPECT_EQ(alone->Release(), 2u);
  EXPECT_EQ(alone->Release(), 1u);
  EXPECT_EQ(alone->Release(), 0u);
  EXPECT_EQ(Live(), 0u);
}

TEST_F(RefCountTest, ChildrenHoldTheirCreatorsAndTheStreamHoldsItsBuffer) {
  CreateAll(false);
  EXPECT_EQ(Live(), 3u);
  EXPECT_EQ(CountOf(root), 2u);    // program + device
  EXPECT_EQ(CountOf(device), 2u);  // program + buffer
  EXPECT_EQ(CountOf(buffer), 1u);

  ASSERT_EQ(device->SetStreamSource(0, buffer, 24), S_OK);
  EXPECT_EQ(CountOf(buffer), 2u);
  ASSERT_EQ(device->SetStreamSource(0, buffer, 24), S_OK);  // rebinding takes no second one
  EXPECT_EQ(CountOf(buffer), 2u);
  // Unbinding gives back the stream's reference, taking the buffer from 2 to 1.
  ASSERT_EQ(device->SetStreamSource(0, nullptr, 0), S_OK);
  EXPECT_EQ(CountOf(buffer), 1u);

  EXPECT_EQ(buffer->Release(), 0u);
  EXPECT_EQ(CountOf(device), 1u);
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(CountOf(root), 1u);
  EXPECT_EQ(root->Release(), 0u);
  EXPECT_EQ(Live(), 0u);
}

TEST_F(RefCountTest, BindingAnotherBufferReleasesThePreviousOne) {
  CreateAll(true);
  IDirect3DVertexBuffer8* second = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(48, 0, kSceneFvf, D3DPOOL_DEFAULT, &second), S_OK);
  EXPECT_EQ(buffer->Release(), 1u);  // only the binding is left
  // Root, device and two buffers: the first buffer is still alive through its binding alone.
  EXPECT_EQ(Live(), 4u);
  ASSERT_EQ(device->SetStreamSource(0, second, 24), S_OK);
  EXPECT_EQ(Live(), 3u) << "the first buffer was freed once unbound";
  EXPECT_EQ(second->Release(), 1u);
  // By now the device is held only by the program and the second buffer, and that buffer only by
  // its binding, so this release must free both and report 0, not 1.
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(root->Release(), 0u);
  EXPECT_EQ(Live(), 0u);
}

// The program's order is buffer, device, root; every other order must free everything too,
// with the buffer bound (device and buffer then hold each other) or not.
TEST_F(RefCountTest, EveryReleaseOrderFreesEverything) {
  for (bool bind : {true, false}) {
    // Must start sorted, as next_permutation stops after the highest order; from here it visits
    // all six.
    std::array<int, 3> order{0, 1, 2};  // 0 buffer, 1 device, 2 root
    do {
      SCOPED_TRACE(::testing::Message()
                   << "bound " << bind << " order " << order[0] << order[1] << order[2]);
      CreateAll(bind);
      IUnknown* objects[] = {buffer, device, root};
      // Starts at 1 so that only a real final release can give 0. Earlier counts differ from order
      // to order and are not compared.
      ULONG last = 1;
      for (int index : order) last = objects[index]->Release();
      EXPECT_EQ(last, 0u) << "the final release reports the object gone";
      EXPECT_EQ(Live(), 0u);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

TEST_F(RefCountTest, ObjectsLiveUntilTheirLastHolderLetsGo) {
  CreateAll(true);
  EXPECT_EQ(root->Release(), 1u);
  EXPECT_EQ(device->Release(), 1u);
  EXPECT_EQ(Live(), 3u);
  // Still usable through the buffer's own reference.
  BYTE* data = nullptr;
  EXPECT_EQ(buffer->Lock(0, 0, &data, 0), S_OK);
  EXPECT_EQ(buffer->Unlock(), S_OK);
  // The program's last reference: the buffer, the device it holds and the root behind that all go
  // in this one call.
  EXPECT_EQ(buffer->Release(), 0u);
  EXPECT_EQ(Live(), 0u);
}

TEST_F(RefCountTest, ExtraReferencesOnTheBoundPairKeepItAlive) {
  CreateAll(true);
  // The device now has three holders: the program twice and the buffer. The first release leaves
  // 2; the second leaves only the buffer's hold, so the pair is freed and 0 is reported.
  device->AddRef();
  EXPECT_EQ(buffer->Release(), 1u);
  EXPECT_EQ(device->Release(), 2u);
  EXPECT_EQ(Live(), 3u);
  EXPECT_EQ(device->Release(), 0u) << "the last outside reference frees the pair";
  EXPECT_EQ(Live(), 1u);
  EXPECT_EQ(root->Release(), 0u);
  EXPECT_EQ(Live(), 0u);
}

TEST_F(RefCountTest, RefusedDeviceTakesNoReferenceOnTheRoot) {
  root = swd3d::CreateRoot(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS parameters = ProgramParameters();
  parameters.Windowed = FALSE;
  EXPECT_EQ(CreateProgramDevice(root, &window, &parameters, &device), D3DERR_INVALIDCALL);
  // Only the root is alive, so the refused request left no device behind; the release below
  // reaching 0 shows it kept no reference either.
  EXPECT_EQ(Live(), 1u);
  EXPECT_EQ(root->Release(), 0u);
}

}  // namespace
}  // namespace runtime_test
