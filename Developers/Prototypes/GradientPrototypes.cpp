/*
 * Tries out recolouring monsters with gradients. Two functions turn a colour list into a gradient,
 * one in fixed bands and one blended. Of the components, DownloadMonsterColors fetches a picture
 * at start, GradientTexturePrototype paints its gradient into a texture for the monster parts on
 * the space key, and MonsterColorShaderInstance passes a sprite's texture to its material on K.
 */
#include "Developers/Prototypes/GradientPrototypes.h"

#include "Developers/Common/TextureRequest.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"
#include "Platform/Render2D/SpriteRenderer.h"
#include "Platform/Text/Format.h"

namespace gorvane::prototypes {
namespace {

constexpr engine::Color kBlack{0, 0, 0, 1};

// Alpha 1 at time 0 and at time 1, so the colour keys alone shape both gradients.
const std::vector<render2d::GradientAlphaKey> kOpaque{{1, 0}, {1, 1}};

}  // namespace

render2d::Gradient MonsterColorGradient(const std::vector<engine::Color>& listColor) {
    render2d::Gradient gradient;
    gradient.mode = render2d::GradientMode::Fixed;
    // Needs at least five colours, since at() throws on a shorter list. The fifth is entered
    // twice, at 0.8117647 and 1.0, so the stretch between them has one colour.
    gradient.SetKeys({{kBlack, 0.088f},
                      {listColor.at(0), 0.30248567f},
                      {listColor.at(1), 0.36862746f},
                      {listColor.at(2), 0.5137255f},
                      {listColor.at(3), 0.6509804f},
                      {listColor.at(4), 0.8117647f},
                      {listColor.at(4), 1.0f}},
                     kOpaque);
    return gradient;
}

render2d::Gradient BlendedTestGradient(const std::vector<engine::Color>& listColor) {
    render2d::Gradient gradient;
    gradient.mode = render2d::GradientMode::Blend;
    // Needs six colours, one more than MonsterColorGradient. Neighbouring keys are mixed: at
    // 0.6925, midway between 0.668 and 0.717, the result is half black and half listColor[0].
    gradient.SetKeys({{kBlack, 0.668f},
                      {listColor.at(0), 0.717f},
                      {listColor.at(1), 0.805f},
                      {listColor.at(2), 0.856f},
                      {listColor.at(3), 0.877f},
                      {listColor.at(4), 0.936f},
                      {listColor.at(5), 1.0f}},
                     kOpaque);
    return gradient;
}

// ---- DownloadMonsterColors ---------------------------------------------------------------

void DownloadMonsterColors::Start() {
    _request = GetTexture(nftIdGet);
    _request.Forget();
}

tasks::Task<void> DownloadMonsterColors::GetTexture(int id) {
    log::Info("Getting Tex: {}", id);
    if (!_httpClient)
        _httpClient = std::make_shared<http::HttpClient>();
    const std::string address = text::Format(url, id);
    // The request holds its own share of the client, so the client stays alive if this component
    // is destroyed while waiting.
    tasks::Task<TextureRequestResult> request = RequestTextureAsync(_httpClient, address);
    TextureRequestResult result = co_await request;
    if (IsDestroyed())
        co_return;
    if (!result.texture) {
        log::Error("{}", result.error);
        co_return;
    }
    log::Info("tex{}", result.texture->width());
    // Built and not kept, as the prototype does.
    (void)MonsterColorGradient(listColor);
}

// ---- GradientTest ------------------------------------------------------------------------

void GradientTest::Start() {
    _gradient = BlendedTestGradient(listColor);
}

// ---- gradient textures -------------------------------------------------------------------

void GradientTexturePrototype::Update(float) {
    if (engine::CurrentEngine().keyboard().GetKeyDown(engine::KeyCode::Space))
        UpdateTexture();
}

void GradientTexturePrototype::UpdateTexture() {
    auto texture = std::make_shared<engine::Texture2D>(Width, _height);
    auto& pixels = texture->pixels();
    for (int i = 0; i < Width; ++i) {
        // Column i samples i / Width: a Width of 4 would sample 0, 0.25, 0.5 and 0.75, so time 1
        // itself is not reached.
        const engine::Color32 color =
            engine::ToColor32(_gradient.Evaluate(static_cast<float>(i) / Width));
        // One colour fills the whole column. Pixels are stored row by row, so with a Width of 4,
        // column 2 of row 1 is index 6.
        for (int y = 0; y < _height; ++y)
            pixels[static_cast<std::size_t>(y * Width + i)] = color;
    }
    // Clamp keeps samples at the right edge from wrapping round to the first colour.
    texture->wrapMode = engine::TextureWrapMode::Clamp;
    texture->Apply();
    tex = texture;
    for (const auto& part : monsterParts)
        if (auto renderer = part ? part->GetComponent<render2d::SpriteRenderer>() : nullptr)
            renderer->material()->SetTexture("_Texture2D", tex);
}

// ---- MonsterColorShaderInstance ----------------------------------------------------------

void MonsterColorShaderInstance::Update(float) {
    if (!engine::CurrentEngine().keyboard().GetKeyDown(engine::KeyCode::K))
        return;
    // Both are needed: the sprite supplies the texture and the renderer the material that receives
    // it.
    auto renderer = GetComponent<render2d::SpriteRenderer>();
    if (!renderer || !renderer->sprite())
        return;
    renderer->material()->SetTexture("MainTexture2D", renderer->sprite()->texture());
}

}  // namespace gorvane::prototypes
