#pragma once
// Prototypes of monster colouring by gradients: a gradient built from a downloaded monster's
// colour list, gradient textures put on body-part materials, and a sprite's texture handed to
// its material. Each runs on editor-set data, driven by its start-up or a key.
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Http/HttpClient.h"
#include "Platform/Render2D/Gradient.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::prototypes {

// The gradient of a monster's colour list: fixed mode, black from 0.088, the first five
// colours at the body's colour stops, the fifth again at 1. Fewer than five colours throw
// std::out_of_range.
render2d::Gradient MonsterColorGradient(const std::vector<engine::Color>& listColor);
// The blended gradient of GradientTest: black at 0.668, then six colours up to 1. Fewer than six
// colours throw std::out_of_range.
render2d::Gradient BlendedTestGradient(const std::vector<engine::Color>& listColor);

// Before its first frame: fetches the picture of NFT `nftIdGet` and builds its colour gradient.
class DownloadMonsterColors : public engine::Component {
public:
    int nftIdGet = 1;
    // "{0}" is the NFT id; the scene sets the picture CDN's base URL in front.
    std::string url = "nft-full/0/{0}.png";
    // Editor-set (at least five colours).
    std::vector<engine::Color> listColor;
    // Read by no operation.
    std::shared_ptr<engine::GameObject> body;
    std::shared_ptr<engine::Texture2D> actualTexture;
    std::vector<engine::Vector2> armPixelPoints{{120, 300}, {140, 320}};
    std::vector<std::vector<engine::Color>> colors;
    // The client the request goes through (made on first use when unset).
    std::shared_ptr<http::HttpClient> _httpClient;

    tasks::Task<void> GetTexture(int id);
    const tasks::Task<void>& Request() const { return _request; }

protected:
    void Start() override;

private:
    tasks::Task<void> _request;
};

class GradientTest : public engine::Component {
public:
    // The same fields as DownloadMonsterColors; only `listColor` and `_gradient` are used.
    int nftIdGet = 1;
    std::string url = "nft-full/0/{0}.png";
    std::vector<engine::Color> listColor;  // at least six colours
    std::shared_ptr<engine::GameObject> body;
    std::shared_ptr<engine::Texture2D> actualTexture;
    std::vector<engine::Vector2> armPixelPoints{{200, 410}, {230, 440}};
    std::vector<std::vector<engine::Color>> colors;
    render2d::Gradient _gradient;

protected:
    void Start() override;
};

// On the Space key: a texture 1024 pixels wide, each column the gradient's colour at
// column / 1024, set as "_Texture2D" on the material of every monster part.
class GradientTexturePrototype : public engine::Component {
public:
    static constexpr int Width = 1024;

    explicit GradientTexturePrototype(int height) : _height(height) { EnableUpdate(); }

    // Editor-set: objects whose sprite renderer's material takes the texture.
    std::vector<std::shared_ptr<engine::GameObject>> monsterParts;
    render2d::Gradient _gradient;
    // The last texture made.
    std::shared_ptr<engine::Texture2D> tex;

    void UpdateTexture();

protected:
    void Update(float deltaTime) override;

private:
    int _height;
};

// Two rows.
class MonsterColorTest : public GradientTexturePrototype {
public:
    MonsterColorTest() : GradientTexturePrototype(2) {}
};

// 256 rows.
class MonsterTestColor : public GradientTexturePrototype {
public:
    MonsterTestColor() : GradientTexturePrototype(256) {}
};

// On the K key: its material's "MainTexture2D" becomes the texture of its renderer's sprite.
class MonsterColorShaderInstance : public engine::Component {
public:
    MonsterColorShaderInstance() { EnableUpdate(); }

    // Editor-set; read by no operation.
    std::shared_ptr<engine::Sprite> sprite;
    render2d::Gradient gradient;

protected:
    void Update(float deltaTime) override;
};

}  // namespace gorvane::prototypes
