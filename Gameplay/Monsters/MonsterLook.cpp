/*
 * Maps layer and variant names to the fixed gradient positions and tints that dress a monster. The
 * position and tint lookups compare names exactly, case included, and return a reference to a
 * function-local static, so callers share constant objects and never own or free them. A name that
 * matches nothing gets a fallback object, not an error.
 */
#include "Gameplay/Monsters/MonsterLook.h"

#include "Platform/Json/Enum.h"

namespace gorvane {

namespace {

// Positions travel as integer thousandths in the template arguments, and dividing by 1000.0f keeps
// the fraction: 338 becomes 0.338 and 1000 becomes 1.
template <int S2, int S3, int S4, int S5, int S6>
class Positions final : public BodyPartsColorBase {
public:
    float SecondGradientPositionColor() const override { return S2 / 1000.0f; }
    float ThirdGradientPositionColor() const override { return S3 / 1000.0f; }
    float FourthGradientPositionColor() const override { return S4 / 1000.0f; }
    float FifthGradientPositionColor() const override { return S5 / 1000.0f; }
    float SixthGradientPositionColor() const override { return S6 / 1000.0f; }
};
using BodyPartsColorBaseBody = Positions<338, 456, 615, 709, 1000>;
using BodyPartsColorBaseFeet = Positions<338, 456, 615, 632, 1000>;
using BodyPartsColorBaseNone = Positions<0, 0, 0, 0, 0>;

// Supplies StripeColor for either colour base, so stripes and spots share one implementation
// although their bases are unrelated types.
template <class Base>
class Tint final : public Base {
public:
    explicit Tint(engine::Color color) : _color(color) {}
    engine::Color StripeColor() const override { return _color; }

private:
    engine::Color _color;
};

}  // namespace

const BodyPartsColorBase& BodyPartsColorBase::ForLayer(std::string_view name) {
    static const BodyPartsColorBaseBody body;
    static const BodyPartsColorBaseFeet feet;
    static const BodyPartsColorBaseNone none;
    if (name == "LeftFeet" || name == "RightFeet")
        return feet;
    for (std::string_view member :
         {"Body", "Mouth", "Eyelid", "LeftArm", "RightArm", "LeftLeg", "RightLeg"})
        if (name == member)
            return body;
    // All five positions are 0 here, so they coincide with the first key.
    return none;
}

const StripeColorsBase& StripeColorsBase::ForVariant(std::string_view variant) {
    struct Entry {
        std::string_view variant;
        Tint<StripeColorsBase> tint;
    };
    static const Entry table[] = {
        {"blackonblackstripes", Tint<StripeColorsBase>({0, 0, 0, 0.43f})},
        {"blackandwhitestripes", Tint<StripeColorsBase>({1, 1, 1, 0.243f})},
        {"orangetigerstripes", Tint<StripeColorsBase>({0, 0, 0, 0.27f})},
        {"orangestripes", Tint<StripeColorsBase>({1, 1, 0.796f, 0.341f})},
        {"pinkstripes", Tint<StripeColorsBase>({0.894f, 0.176f, 0.431f, 0.43f})},
        {"pinkcandystripes", Tint<StripeColorsBase>({1, 0.823f, 0.886f, 0.901f})},
        {"whiteandsilverstripes", Tint<StripeColorsBase>({0, 0, 0, 0.43f})},
        {"whiteonwhitestripes", Tint<StripeColorsBase>({1, 1, 1, 0.701f})},
    };
    // An unknown stripe variant yields opaque white, unlike the spot fallback, whose alpha is 0.
    static const Tint<StripeColorsBase> none({1, 1, 1, 1});
    for (const auto& entry : table)
        if (entry.variant == variant)
            return entry.tint;
    return none;
}

const SpotColorBase& SpotColorBase::ForVariant(std::string_view variant) {
    static const Tint<SpotColorBase> black({0, 0, 0, 0.4f});
    static const Tint<SpotColorBase> white({1, 1, 1, 0.5f});
    static const Tint<SpotColorBase> none({1, 1, 1, 0});
    if (variant == "darkspots")
        return black;
    if (variant == "lightspots")
        return white;
    return none;
}

std::string_view LayerName(MonsterLayer layer) {
    // The range test comes before the enum lookup, so a layer cast from a number such as 45 gives
    // an empty view.
    const auto value = static_cast<std::int32_t>(layer);
    if (value < 0 || value > 44)
        return {};
    return json::EnumName(layer);
}

}  // namespace gorvane
