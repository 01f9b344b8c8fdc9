// A window that refuses frames loses the device for good; only Present reports it.
#include "runtime_fixture.h"

namespace runtime_test {
namespace {

TEST_F(DeviceTest, RefusedFrameLosesTheDeviceForGood) {
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  window.StopAccepting();
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(window.Presents(), 2);
  EXPECT_TRUE(Self().IsLost());

  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(window.Presents(), 2) << "a lost device offers the window no more frames";
}

// As on the published runtime, the frame's other calls keep succeeding on a lost device, so a
// program learns of the loss once, from Present.
TEST_F(DeviceTest, LostDeviceStillAcceptsTheRestOfTheFrame) {
  IDirect3DVertexBuffer8* buffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(72, 0, D3DFVF_XYZ | D3DFVF_NORMAL, D3DPOOL_DEFAULT, &buffer),
            S_OK);
  ASSERT_EQ(device->SetStreamSource(0, buffer, 24), S_OK);
  ASSERT_EQ(device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL), S_OK);
  window.StopAccepting();
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0),
            S_OK);
  EXPECT_EQ(device->BeginScene(), S_OK);
  EXPECT_EQ(device->SetRenderState(D3DRS_AMBIENT, 0x00202020), S_OK);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), S_OK);
  EXPECT_EQ(device->EndScene(), S_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(buffer->Release(), 1u);
}

}  // namespace
}  // namespace runtime_test
