// Creating vertex buffers and locking ranges of them.
#include <cstdint>

#include "runtime_fixture.h"

namespace runtime_test {
namespace {

// Exercises vertex buffers through creation, locking and unlocking. Most tests share a 100-byte
// buffer that the fixture makes on DeviceTest's device, and check which byte ranges Lock grants,
// where the returned pointer lands and that locks pair with unlocks. Failed calls must also null
// their output pointer and leave no lock behind. The last test makes its own buffers to check the
// limits on length, layout and pool.
constexpr DWORD kSceneFvf = D3DFVF_XYZ | D3DFVF_NORMAL;  // 24-byte vertices

class VertexBufferTest : public DeviceTest {
 protected:
  // Four 24-byte vertices and 4 bytes over, so a length need not be a whole number of vertices.
  // The last valid offset is 99.
  static constexpr UINT kLength = 100;

  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(device->CreateVertexBuffer(kLength, 0, kSceneFvf, D3DPOOL_DEFAULT, &buffer), S_OK);
    ASSERT_NE(buffer, nullptr);
  }

  void TearDown() override {
    // Must come before the base teardown, which counts live objects: a buffer still held would
    // keep itself and its device alive and fail that check.
    if (buffer != nullptr) buffer->Release();
    DeviceTest::TearDown();
  }

  // The pointer is returned after unlocking, for comparing addresses only. Comparing it with later
  // locks relies on the storage staying in place.
  BYTE* Base() {
    BYTE* base = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &base, 0), S_OK);
    EXPECT_EQ(buffer->Unlock(), S_OK);
    return base;
  }

  IDirect3DVertexBuffer8* buffer = nullptr;
};

TEST_F(VertexBufferTest, StorageStartsZeroedAndAligned) {
  BYTE* data = nullptr;
  ASSERT_EQ(buffer->Lock(0, kLength, &data, 0), S_OK);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % 16, 0u);
  for (UINT i = 0; i < kLength; ++i) ASSERT_EQ(data[i], 0) << i;
  EXPECT_EQ(buffer->Unlock(), S_OK);
}

TEST_F(VertexBufferTest, LockRangesInsideTheBufferAreGranted) {
  struct Case {
    UINT offset, size;
  };
  // Size 0 runs from the offset to the end.
  const Case cases[] = {{0, 0}, {0, kLength}, {0, 1}, {99, 1}, {50, 0}, {99, 0}, {40, 60}};
  BYTE* base = Base();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.offset << "+" << c.size);
    BYTE* data = nullptr;
    ASSERT_EQ(buffer->Lock(c.offset, c.size, &data, 0), S_OK);
    // The pointer is already moved to the offset: a lock of 40+60 starts at base + 40 and ends
    // exactly at byte 100.
    EXPECT_EQ(data, base + c.offset);
    ASSERT_EQ(buffer->Unlock(), S_OK);
  }
}

TEST_F(VertexBufferTest, LockRangesOutsideTheBufferAreRefused) {
  struct Case {
    UINT offset, size;
  };
  // An offset of 100 is refused even with size 0, since no byte remains. In 1 + 0xFFFFFFFF the
  // 32-bit sum is 0, so a check on the plain sum would let it through.
  const Case cases[] = {
      {0, kLength + 1},
      {1, kLength},
      {99, 2},
      {kLength, 0},
      {kLength, 1},
      {0xFFFFFFFFu, 0},
      {0xFFFFFFFFu, 1},
      {1, 0xFFFFFFFFu},
      {0xFFFFFFFFu, 0xFFFFFFFFu},
      {0x80000000u, 0x80000000u},  // sums wrap in 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.offset << "+" << c.size);
    // Starts non-null so that the null found afterwards must have been written by Lock.
    BYTE* data = reinterpret_cast<BYTE*>(this);
    EXPECT_EQ(buffer->Lock(c.offset, c.size, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL) << "a refused lock must not lock";
  }
}

TEST_F(VertexBufferTest, LockAndUnlockPairUp) {
  BYTE* first = nullptr;
  EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
  ASSERT_EQ(buffer->Lock(0, 0, &first, 0), S_OK);
  BYTE* second = reinterpret_cast<BYTE*>(this);
  EXPECT_EQ(buffer->Lock(0, 0, &second, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(second, nullptr);
  // The refused second lock left the first one in force, so exactly one Unlock succeeds.
  EXPECT_EQ(buffer->Unlock(), S_OK);
  EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
  EXPECT_EQ(buffer->Lock(0, 0, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
}

TEST_F(VertexBufferTest, WritesPersistBetweenLocks) {
  BYTE* data = nullptr;
  ASSERT_EQ(buffer->Lock(10, 4, &data, 0), S_OK);
  data[0] = 0xAB;
  data[3] = 0xCD;
  ASSERT_EQ(buffer->Unlock(), S_OK);
  ASSERT_EQ(buffer->Lock(0, 0, &data, 0), S_OK);
  // The lock began at byte 10, so data[0] and data[3] there are bytes 10 and 13 here; byte 9 shows
  // nothing was written before the range.
  EXPECT_EQ(data[10], 0xAB);
  EXPECT_EQ(data[13], 0xCD);
  EXPECT_EQ(data[9], 0);
  ASSERT_EQ(buffer->Unlock(), S_OK);
}

TEST_F(DeviceTest, CreateVertexBufferAcceptsEveryPoolAndRefusesBadRequests) {
  struct Case {
    const char* name;
    UINT length;
    DWORD fvf;
    D3DPOOL pool;
    HRESULT expected;
  };
  // With a layout, the buffer must hold at least one vertex: 24 bytes pass, 23 do not. Without one
  // a single byte is enough, but zero length is still refused.
  const Case cases[] = {
      {"default pool", 89568, kSceneFvf, D3DPOOL_DEFAULT, S_OK},
      {"managed pool", 24, kSceneFvf, D3DPOOL_MANAGED, S_OK},
      {"system memory", 24, kSceneFvf, D3DPOOL_SYSTEMMEM, S_OK},
      {"no layout, one byte", 1, 0, D3DPOOL_DEFAULT, S_OK},
      {"empty", 0, kSceneFvf, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
      {"empty without layout", 0, 0, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
      {"smaller than one vertex", 23, kSceneFvf, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
      {"unknown pool", 24, kSceneFvf, static_cast<D3DPOOL>(3), D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* buffer = reinterpret_cast<IDirect3DVertexBuffer8*>(this);
    ASSERT_EQ(device->CreateVertexBuffer(c.length, 0, c.fvf, c.pool, &buffer), c.expected);
    if (SUCCEEDED(c.expected)) {
      ASSERT_NE(buffer, nullptr);
      // Reaching 0 shows that creation leaves the caller as the only holder.
      EXPECT_EQ(buffer->Release(), 0u);
    } else {
      EXPECT_EQ(buffer, nullptr);
    }
  }
  EXPECT_EQ(device->CreateVertexBuffer(24, 0, kSceneFvf, D3DPOOL_DEFAULT, nullptr),
            D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace runtime_test
