/*
 * Turns a monster's health changes into short rising texts. The manager hears of a late monster
 * spawn on the event bus, makes a holder at the monster's anchor and hands it the monster. The
 * holder subscribes to the monster's health and fills a pool of inactive texts; each feedback
 * entry of a change then takes the first inactive text and starts a flight on it. The active flag
 * of a text's object is the pool's whole bookkeeping: active means in flight, inactive means free.
 * A flight ends by making its object inactive again, which returns the text to the pool.
 */
#include "UI/Battle/Hud/MonsterHealthTextFeedback.h"

#include <random>

#include "Platform/Context/WorldContext.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Tween/Tweens.h"

namespace gorvane {

namespace {

// The world's sequence for the floating texts.
struct FeedbackRandom {
    // Seeded once, when the world first asks for it; later texts continue the same sequence.
    std::mt19937 generator{std::random_device{}()};
};

// Uniform in [lo, hi], both ends included.
float RandomBetween(float lo, float hi) {
    // The raw draw is scaled by the generator's largest value: a draw of 0 gives `lo`, the largest
    // gives `hi`, and one halfway between gives 0 for the range -0.5 to 0.5.
    const auto draw = context::WorldContext::Running().GetOrEmplace<FeedbackRandom>().generator();
    const float unit = static_cast<float>(draw) / static_cast<float>(std::mt19937::max());
    return lo + (hi - lo) * unit;
}

}  // namespace

// ---- one floating text ----

std::unique_ptr<DamageFeedbackBase> MonsterHealthTextFeedback_FloatingNumbers::GetTypeOfAttack(
    const DamageFeedbackInfosDbo& typeAttack) {
    return CreateDamageFeedback(typeAttack);
}

// Nothing on the text changes until the object, the label and a style are known to exist. The
// caller relies on this: a text refused here stays inactive and can serve the next entry.
void MonsterHealthTextFeedback_FloatingNumbers::Setup(float magnitude, bool isCritical,
                                                      engine::Vector2 initialPosition, float,
                                                      const DamageFeedbackInfosDbo& typeAttack) {
    auto* object = gameObject();
    std::unique_ptr<DamageFeedbackBase> style = GetTypeOfAttack(typeAttack);
    // An effect that shows no text leaves this text free.
    if (!object || !_text || !style)
        return;
    _initialPosition = initialPosition;
    // The x is random so that texts started together do not lie exactly on each other. With an
    // initial y of 0 the text starts at 3.75 and DoMovement carries it to 7.
    object->transform().localPosition = {RandomBetween(LeftSpawnPoint, RightSpawnPoint),
                                         _initialPosition.y + YspawnAdjustPosition, 0};
    // The previous flight shrank this object, so the full size is restored before it is shown
    // again.
    object->transform().localScale = engine::Vector3::One();
    // From here the text counts as taken, so the next entry of the same health change passes over
    // it.
    object->SetActive(true);

    std::string text;
    // The order of the cases matters: NoEffect blanks the text whatever the magnitude, and a
    // critical hit is tested before the plain loss that would also match it. A critical flag on a
    // gain has no effect.
    if (typeAttack.Type == AbilityEffectType::NoEffect) {
        text.clear();
    } else if (magnitude > 0) {
        _text->SetColor(_gainHealthState.Color);
        text = style->UpdateScreenTextWithNumber(magnitude, false);
    } else if (magnitude < 0 && isCritical) {
        _text->SetColor(_critical.Color);
        text = style->UpdateScreenTextWithNumber(magnitude, true);
    } else if (magnitude < 0) {
        _text->SetColor(_loseHealthState.Color);
        text = style->UpdateScreenTextWithNumber(magnitude, false);
    } else {
        text = style->UpdateScreenText();
    }
    _text->SetRichText(true);
    _text->SetText(std::move(text));
    // The flight runs on its own and Setup returns at once, so several entries can start their
    // texts in the same call.
    Spawn(DoMovement());
}

// Shrinks and lifts the text at the same time. The rise takes 3.5 seconds and the shrink 5, so the
// text is hidden before it reaches its smallest size.
tasks::Task<void> MonsterHealthTextFeedback_FloatingNumbers::DoMovement() {
    std::shared_ptr<engine::GameObject> object = gameObjectPtr();
    if (!object)
        co_return;
    tween::Scale(*object, ShrinkScale, ShrinkSeconds);
    // The tween's functions use this plain pointer; `object` above keeps the target alive while
    // the coroutine waits.
    engine::GameObject* o = object.get();
    auto rise = tween::To([o] { return o->transform().localPosition.y; },
                          [o](float y) { o->transform().localPosition.y = y; },
                          _initialPosition.y + MaxPosition, RiseSeconds);
    rise->SetTarget(object)->SetEase(tween::Ease::OutQuad);
    tasks::Task<void> rising = rise->Completion();
    // Cut short when the text's object is destroyed: nothing more to do.
    auto risen = co_await tasks::Try(rising);
    if (!risen)
        co_return;
    // Frees the text for the pool. The unfinished shrink must be killed before the regrow starts,
    // since the two would pull the scale in opposite directions and a later kill would end the
    // regrow too.
    object->SetActive(false);
    tween::Kill(*object);
    tween::Scale(*object, 1.0f, RegrowSeconds);
}

// ---- one holder ----

void MonsterHealthTextFeedback::Setup(std::shared_ptr<IMonster> monster) {
    // Ends an earlier subscription first, so a second Setup never leaves the holder listening to
    // two monsters. A null monster leaves it listening to none.
    Dispose();
    _monster = std::move(monster);
    if (!_monster)
        return;
    // The holder owns a reference to the monster, so the monster's callback holds the holder
    // weakly; a strong reference would form a cycle that keeps both alive.
    std::weak_ptr<MonsterHealthTextFeedback> weak =
        std::static_pointer_cast<MonsterHealthTextFeedback>(shared_from_this());
    _healthSubscription = _monster->OnHealthChanged().Add([weak](float oldValue, float newValue,
                                                                 float magnitude, bool isCritical,
                                                                 const FeedbackList& feedback) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleMonsterHealthChanged(oldValue, newValue, magnitude, isCritical, feedback);
    });
    _subscribed = true;
    if (!_canvas)
        _canvas = GetComponent<ui::Canvas>();
    if (_canvas)
        ShowOnMainCamera(*_canvas);
    auto* object = gameObject();
    // The pool is made once: a later Setup with another monster reuses the texts already there.
    if (!object || !_floatingNumbers || !_floatingNumbersList.empty())
        return;
    for (int i = 0; i < PoolSize; ++i) {
        auto text = _floatingNumbers(*object);
        // A text that could not be made is left out, so the pool may hold fewer than PoolSize
        // texts but no null ones.
        if (!text || !text->gameObject())
            continue;
        text->gameObject()->transform().localPosition = {};
        text->gameObject()->transform().localEulerAngles = {};
        text->gameObject()->SetActive(false);
        _floatingNumbersList.push_back(text);
    }
}

void MonsterHealthTextFeedback::Dispose() {
    _healthSubscription.End();
    _subscribed = false;
}

// Every entry shows the same magnitude; the entries differ in their style. With two entries and a
// free pool, the first takes text 0 and the second text 1. An entry that finds no inactive text is
// dropped, not queued.
void MonsterHealthTextFeedback::HandleMonsterHealthChanged(float, float, float magnitude,
                                                           bool isCritical,
                                                           const FeedbackList& feedback) {
    for (const auto& entry : feedback) {
        for (const auto& text : _floatingNumbersList) {
            if (!text || !text->gameObject() || text->gameObject()->activeSelf())
                continue;
            // An entry without a style shows nothing and leaves the text free.
            text->Setup(magnitude, isCritical, {0, 0}, 0, entry);
            break;
        }
    }
}

// ---- the manager ----

void MonsterHealthTextFeedbackManager::Setup() {
    _healthTextHolder.clear();
    if (!services::EventBus::Current())
        return;
    _eventHandles.Listen<LateMonsterSpawnedEvent>(
        *this, &MonsterHealthTextFeedbackManager::HandleLateMonsterSpawnedEvent);
}

void MonsterHealthTextFeedbackManager::Dispose() {
    // Destroying the overlays also ends their health subscriptions.
    DestroyOverlays(_healthTextHolder);
    _eventHandles.RemoveAll();
}

void MonsterHealthTextFeedbackManager::HandleLateMonsterSpawnedEvent(
    const LateMonsterSpawnedEvent& e) {
    SpawnFeedback(e);
}

void MonsterHealthTextFeedbackManager::SpawnFeedback(const LateMonsterSpawnedEvent& e) {
    auto* parent = gameObject();
    if (!parent || !e.Monster)
        return;
    auto holder = healthTextFeedbackTemplate ? healthTextFeedbackTemplate(*parent)
                                             : MakeMonsterHealthTextFeedback(*parent);
    if (!holder || !holder->gameObject())
        return;
    PlaceOverlay(*holder->gameObject(), "Texts_" + e.Monster->nftId(),
                 SpawnAnchor(_nearSpawnPoints, _farSpawnPoints, e.BelongsToLocalPlayer, e.Index,
                             "MonsterHealthTextFeedbackManager"));
    // The holder is placed before it starts listening, so its first text already rises from the
    // right anchor.
    holder->Setup(e.Monster);
    _healthTextHolder.push_back(holder);
}

std::shared_ptr<MonsterHealthTextFeedback> MakeMonsterHealthTextFeedback(
    engine::GameObject& parent) {
    auto object = engine::GameObject::Create("Texts", &parent);
    auto canvas = object->AddComponent<ui::Canvas>();
    canvas->SetRenderMode(ui::RenderMode::WorldSpace);
    auto holder = object->AddComponent<MonsterHealthTextFeedback>();
    holder->_canvas = canvas;
    holder->_floatingNumbers = [](engine::GameObject& at) {
        auto text = engine::GameObject::Create("FloatingNumber", &at);
        auto label = text->AddComponent<ui::Label>();
        label->SetRichText(true);
        // The texts must not catch pointer input meant for what lies behind them.
        label->SetRaycastTarget(false);
        auto number = text->AddComponent<MonsterHealthTextFeedback_FloatingNumbers>();
        number->_text = label;
        return number;
    };
    return holder;
}

}  // namespace gorvane
