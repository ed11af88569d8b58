/*
 * Paints sprites into a pixel buffer on the CPU and maps world positions to pixels. A render
 * clears the target, walks the object trees of the loaded scenes for drawable renderers, sorts
 * them and draws them one by one into the same buffer. Drawing takes two opposite corners of the
 * sprite through the parent chain and the camera projection, clips the resulting rectangle to the
 * target and blends each pixel. There is no depth test, so the sorted order alone decides what
 * covers what.
 */
#include "Platform/Render2D/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/Content/ContentAssets.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Render2D/Bounds.h"
#include "Platform/Render2D/SortingLayer.h"
#include "Platform/Render2D/SpriteRenderer.h"

namespace gorvane::render2d {

int Camera::pixelWidth() const {
    if (targetTexture)
        return targetTexture->width();
    return engine::CurrentEngine().screen().width;
}

int Camera::pixelHeight() const {
    if (targetTexture)
        return targetTexture->height();
    return engine::CurrentEngine().screen().height;
}

// With orthographicSize 5, a 200x100 target and the eye at the origin, halfHeight is 5 and
// halfWidth 10, so world (0, 0) lands on pixel (100, 50) and world (10, 5) on (200, 100).
engine::Vector3 Camera::WorldToScreenPoint(engine::Vector3 position) const {
    const engine::Vector3 eye = gameObject() ? transform().position() : engine::Vector3{};
    const float width = static_cast<float>(pixelWidth());
    const float height = static_cast<float>(pixelHeight());
    // A zero or negative size becomes a tiny positive one, which keeps the division by the view
    // height finite.
    const float halfHeight = orthographicSize > 0 ? orthographicSize : 1e-6f;
    const float halfWidth = halfHeight * (height > 0 ? width / height : 1.0f);
    return {(position.x - eye.x) / (2 * halfWidth) * width + width / 2,
            (position.y - eye.y) / (2 * halfHeight) * height + height / 2, position.z - eye.z};
}

namespace {

// The absolute yaw is reduced below 360 first, so -180 and 540 both count as 180 and flip, while
// exactly 90 or 270 does not.
bool Flipped(const engine::Transform& t) {
    const float yaw = std::fmod(std::fabs(t.localEulerAngles.y), 360.0f);
    return yaw > 90.0f && yaw < 270.0f;
}

// A local point of `object` in world space (positions, scales and half turns about the
// vertical axis of the parent chain).
engine::Vector3 ToWorld(const engine::GameObject& object, engine::Vector3 p, bool& mirrored) {
    // Goes from the object up to its root. At each level the scale and half turn come before the
    // offset, because they apply to points inside the object and not to its own position. Every
    // half turn toggles `mirrored`, so two in one chain cancel out.
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        const engine::Transform& t = o->transform();
        p = Scale(p, t.localScale);
        if (Flipped(t)) {
            p.x = -p.x;
            mirrored = !mirrored;
        }
        p = p + t.localPosition;
    }
    return p;
}

struct Item {
    SpriteRenderer* renderer;
    int layer;
    int order;
    std::size_t sequence;
};

// Appends an object's own renderers before those of its children. An inactive object ends the walk
// for its whole subtree.
void Collect(const engine::GameObject& object, std::vector<Item>& items) {
    if (!object.activeInHierarchy())
        return;
    for (const auto& component : object.components())
        if (auto* renderer = dynamic_cast<SpriteRenderer*>(component.get()))
            if (renderer->enabled() && renderer->sprite() && !renderer->IsDestroyed())
                items.push_back({renderer,
                                 SortingLayer::GetLayerValueFromName(renderer->sortingLayerName()),
                                 renderer->sortingOrder(), items.size()});
    for (const auto& child : object.children())
        Collect(*child, items);
}

engine::Color Multiply(engine::Color a, engine::Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Averages row 0 only. An empty texture gives white, which leaves a tint unchanged when
// multiplied.
engine::Color GradientMean(const engine::Texture2D& gradient) {
    engine::Color sum{0, 0, 0, 0};
    const int w = gradient.width();
    if (w <= 0)
        return engine::Color::White();
    for (int x = 0; x < w; ++x) {
        const engine::Color c = gradient.GetPixel(x, 0);
        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
    }
    const float n = static_cast<float>(w);
    return {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
}

// Source over destination in 8-bit channels.
void BlendOver(engine::Color32& dst, engine::Color32 src) {
    // Leaving here also guarantees that outA is at least 1 in the division below.
    if (src.a == 0)
        return;
    if (src.a == 255 || dst.a == 0) {
        dst = src;
        return;
    }
    const unsigned sa = src.a;
    // Red with alpha 128 over opaque blue gives da = 255 * 127 / 255 = 127 and outA = 255, so red
    // becomes 128 and blue 127. Adding outA / 2 rounds each channel to the nearest value.
    const unsigned da = dst.a * (255u - sa) / 255u;
    const unsigned outA = sa + da;
    auto channel = [&](unsigned s, unsigned d) {
        return static_cast<std::uint8_t>((s * sa + d * da + outA / 2) / outA);
    };
    dst = {channel(src.r, dst.r), channel(src.g, dst.g), channel(src.b, dst.b),
           static_cast<std::uint8_t>(outA)};
}

void Draw(const Camera& camera, SpriteRenderer& renderer, RenderTexture& target) {
    const engine::Sprite& sprite = *renderer.sprite();
    const engine::GameObject& object = *renderer.gameObject();
    const Bounds local = SpriteBounds(sprite);
    bool mirrored = renderer.flipX;
    const engine::Vector3 a = ToWorld(object, local.min(), mirrored);
    // The second corner passes through the same half turns, so its toggles go to a throwaway flag;
    // sharing `mirrored` would undo those of the first corner.
    bool ignored = false;
    const engine::Vector3 b = ToWorld(object, local.max(), ignored);
    const engine::Vector3 sa = camera.WorldToScreenPoint(a);
    const engine::Vector3 sb = camera.WorldToScreenPoint(b);
    // A half turn swaps the corners' left and right, so the edges are ordered again here.
    const float left = std::min(sa.x, sb.x), right = std::max(sa.x, sb.x);
    const float bottom = std::min(sa.y, sb.y), top = std::max(sa.y, sb.y);
    const int w = target.width(), h = target.height();
    // Floor and ceil take in partly covered pixels: edges 2.3 and 5.1 give columns 2 to 5, with x1
    // = 6 exclusive. The limits to the target's size keep the unchecked row writes below inside
    // the buffer.
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int x1 = std::min(w, static_cast<int>(std::ceil(right)));
    const int y0 = std::max(0, static_cast<int>(std::floor(bottom)));
    const int y1 = std::min(h, static_cast<int>(std::ceil(top)));
    if (x0 >= x1 || y0 >= y1)
        return;

    engine::Color tint = renderer.color();
    const content::Material* material = renderer.sharedMaterial().get();
    std::shared_ptr<engine::Texture2D> gradient;
    if (material) {
        if (material->colors().contains("_Color"))
            tint = Multiply(tint, material->GetColor("_Color"));
        if (material->shaderName() == "MonsterColor") {
            gradient = material->GetTexture("_Texture2D");
            // A gradient without pixels is dropped, so the sprite is drawn with its plain tint.
            if (gradient && !gradient->HasPixels())
                gradient.reset();
        }
    }
    const engine::Texture2D* source = sprite.texture().get();
    const bool hasPixels = source && source->HasPixels();
    // Without sprite pixels there is no brightness to look up, so the gradient's mean stands in
    // for it.
    const engine::Color flat =
        gradient && !hasPixels ? Multiply(tint, GradientMean(*gradient)) : tint;
    const engine::Rect rect = sprite.rect();
    const float spanX = right - left, spanY = top - bottom;
    auto& pixels = target.pixels();
    const auto row = [&](int y) { return pixels.begin() + static_cast<std::ptrdiff_t>(y) * w; };
    if (!hasPixels) {
        // One colour over the whole rectangle: written straight when opaque.
        const engine::Color32 src = engine::ToColor32(flat);
        for (int y = y0; y < y1; ++y) {
            auto begin = row(y);
            if (src.a == 255)
                std::fill(begin + x0, begin + x1, src);
            else
                for (int x = x0; x < x1; ++x)
                    BlendOver(*(begin + x), src);
        }
        return;
    }
    for (int y = y0; y < y1; ++y) {
        auto begin = row(y);
        // Samples at the pixel's centre. A rect 4 pixels high drawn over 8 rows gives v = 0.0625
        // and source row 0 for the first, v = 0.9375 and row 3 for the last. The clamp matters at
        // the edges, where the centre of a partly covered pixel can lie outside the sprite.
        const float v = spanY > 0 ? (static_cast<float>(y) + 0.5f - bottom) / spanY : 0;
        const int sy = static_cast<int>(rect.y + engine::Clamp01(v) * (rect.height - 1) + 0.5f);
        for (int x = x0; x < x1; ++x) {
            float u = spanX > 0 ? (static_cast<float>(x) + 0.5f - left) / spanX : 0;
            if (mirrored)
                u = 1 - u;
            const int sx = static_cast<int>(rect.x + engine::Clamp01(u) * (rect.width - 1) + 0.5f);
            engine::Color texel = source->GetPixel(sx, sy);
            if (gradient) {
                const float brightness = (texel.r + texel.g + texel.b) / 3;
                // Brightness 1 would index one past the last column, hence the limit: with width
                // 256, 0.5 reads column 128 and 1.0 reads 255.
                const int gx =
                    std::min(gradient->width() - 1,
                             static_cast<int>(brightness * static_cast<float>(gradient->width())));
                const engine::Color g = gradient->GetPixel(gx, 0);
                // The alphas multiply, so a transparent texel stays transparent whatever the
                // gradient holds.
                texel = {g.r, g.g, g.b, texel.a * g.a};
            }
            BlendOver(*(begin + x), engine::ToColor32(Multiply(tint, texel)));
        }
    }
}

}  // namespace

int Camera::Render() {
    if (!targetTexture)
        return 0;
    RenderTexture& target = *targetTexture;
    auto& pixels = target.pixels();
    // Clearing and counting come before the engine check, so a target is wiped and counted as
    // rendered even when there is no engine to supply scenes.
    std::fill(pixels.begin(), pixels.end(), engine::ToColor32(backgroundColor));
    target.NoteRendered();

    engine::Engine* engine = engine::Engine::Current();
    if (!engine)
        return 0;
    std::vector<Item> items;
    for (const auto& scene : engine->scenes().loadedScenes())
        for (const auto& root : scene->GetRootGameObjects())
            Collect(*root, items);
    // Collected last, so these objects cover scene objects of equal layer and order.
    for (const auto& root : engine->scenes().dontDestroyOnLoadScene()->GetRootGameObjects())
        Collect(*root, items);
    // The sort must be stable: renderers with equal layer and order keep the order in which they
    // were collected.
    std::stable_sort(items.begin(), items.end(), [](const Item& x, const Item& y) {
        if (x.layer != y.layer)
            return x.layer < y.layer;
        return x.order < y.order;
    });
    int drawn = 0;
    for (const Item& item : items) {
        Draw(*this, *item.renderer, target);
        // Counts renderers passed to Draw, including those whose rectangle lies wholly outside the
        // target.
        ++drawn;
    }
    return drawn;
}

}  // namespace gorvane::render2d
