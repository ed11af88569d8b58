#pragma once
// For tests: what the headless graphics device cannot make, to see the paths of a failed
// RenderTexture::Create.
#include "Platform/Render2D/RenderTexture.h"

namespace gorvane::render2d {

// Makes `format` unsupported by the device (None: every format is supported again).
inline void SetUnsupportedDepthStencil(GraphicsFormat format) {
    UnsupportedDepthStencilOfDevice() = format;
}

}  // namespace gorvane::render2d
