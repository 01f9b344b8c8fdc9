// Placeholder until the pipeline lands: draws nothing.
#include "platform/d3d8/pipeline/pipeline.h"

namespace swd3d {
struct Pipeline::Scratch {};
Pipeline::Pipeline() : scratch_(new Scratch) {}
Pipeline::~Pipeline() { delete scratch_; }
bool Pipeline::SupportsFvf(DWORD fvf) { return fvf == (D3DFVF_XYZ | D3DFVF_NORMAL); }
void Pipeline::Draw(const DrawState&, const VertexStream&, D3DPRIMITIVETYPE, UINT, UINT,
                    const RenderTarget&) {}
}  // namespace swd3d
