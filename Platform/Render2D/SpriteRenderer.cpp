/*
 * Swaps a renderer's shared material for a private clone in the same field, so sharedMaterial()
 * returns the clone afterwards too.
 */
#include "Platform/Render2D/SpriteRenderer.h"

namespace gorvane::render2d {

const std::shared_ptr<content::Material>& SpriteRenderer::material() {
    if (!_ownsMaterial) {
        _sharedMaterial = _sharedMaterial ? _sharedMaterial->Clone()
                                          : std::make_shared<content::Material>("Sprites-Default",
                                                                                "Sprites/Default");
        // Keeps later calls from cloning again until SetSharedMaterial clears it.
        _ownsMaterial = true;
    }
    return _sharedMaterial;
}

}  // namespace gorvane::render2d
