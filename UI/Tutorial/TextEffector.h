#pragma once
// Reveals a text on a rich-text label letter by letter (or word by word), one step every
// `_interval` milliseconds of wall-clock time; the waits resume on the main thread. One reveal
// runs at a time per caller's discipline: a new page stops the previous reveal first.
#include <memory>
#include <mutex>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/Tasks/Cancellation.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Label.h"

namespace gorvane {

class TextEffector : public engine::Component {
public:
    // Editor-set: milliseconds between two reveal steps.
    int _interval = 30;
    // The label written; taken from this component's own object when not set (and added there
    // when the object has none).
    std::shared_ptr<ui::Label> _text;

    // Shows `displayText` one character (a whole UTF-8 sequence) at a time until the text is
    // whole or `source` is cancelled. Started without waiting.
    tasks::Task<void> DisplayTextLetterByLetter(
        std::string displayText, std::shared_ptr<tasks::CancellationTokenSource> source);
    // The same in steps of one word (split at single spaces, empty pieces kept) and a space.
    tasks::Task<void> DisplayTextWordByWord(std::string displayText,
                                            std::shared_ptr<tasks::CancellationTokenSource> source);
    // Ends the running reveal and shows its whole text at once.
    void StopDsiplayTextEffect();

    // The full text of the current reveal.
    const std::string& DisplayText() const { return _displayText; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void EnsureText();
    void Write(const std::string& text);
    tasks::Task<void> Reveal(std::vector<std::string> steps,
                             std::shared_ptr<tasks::CancellationTokenSource> source);

    std::string _displayText;
    std::shared_ptr<tasks::CancellationTokenSource> _cancellationTokenSource;
    // Held while the label is written.
    std::mutex _textLock;
};

}  // namespace gorvane
