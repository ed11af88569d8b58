/*
 * Reveals a text in a label step by step, by letters or by words. The two Display methods cut the
 * text into steps and keep the whole of it in _displayText, then Reveal writes an ever longer
 * beginning with a pause after each step. StopDsiplayTextEffect cancels that loop and writes the
 * kept text in full.
 */
#include "UI/Tutorial/TextEffector.h"

#include "Platform/Tasks/Awaitables.h"

namespace gorvane {

namespace {

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead) {
    // Bytes that cannot start a sequence count as 1: 0xF5 and above fail this test and the 0xEF
    // one, and 0x80 to 0xC1 reach the last return.
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

// Splits by UTF-8 sequence so that no half character is shown: the bytes C3 A9 21 give two steps,
// "é" and "!".
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
        // A sequence cut short or broken is taken one byte at a time.
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                length = 1;
                break;
            }
        }
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

// Each word gets a space after it, the last one too: "a b" gives "a " and "b ", and an empty text
// gives a single " ".
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = text.find(' ', start);
        words.push_back(
            text.substr(start, space == std::string::npos ? std::string::npos : space - start) +
            " ");
        if (space == std::string::npos)
            break;
        start = space + 1;
    }
    return words;
}

}  // namespace

void TextEffector::Awake() {
    EnsureText();
}

void TextEffector::OnDestroy() {
    if (_cancellationTokenSource)
        _cancellationTokenSource->Cancel();
}

// Also called before each display or stop, so these work even if Awake has not run. A label set
// from outside is kept.
void TextEffector::EnsureText() {
    if (_text)
        return;
    _text = GetComponent<ui::Label>();
    if (!_text && gameObject())
        _text = gameObject()->AddComponent<ui::Label>();
}

void TextEffector::Write(const std::string& text) {
    if (!_text)
        return;
    std::lock_guard lock(_textLock);
    _text->SetText(text);
}

tasks::Task<void> TextEffector::DisplayTextLetterByLetter(
    std::string displayText, std::shared_ptr<tasks::CancellationTokenSource> source) {
    // Split before the move below, which empties `displayText`.
    std::vector<std::string> steps = Characters(displayText);
    EnsureText();
    _displayText = std::move(displayText);
    return Reveal(std::move(steps), std::move(source));
}

tasks::Task<void> TextEffector::DisplayTextWordByWord(
    std::string displayText, std::shared_ptr<tasks::CancellationTokenSource> source) {
    std::vector<std::string> steps = Words(displayText);
    EnsureText();
    _displayText = std::move(displayText);
    return Reveal(std::move(steps), std::move(source));
}

tasks::Task<void> TextEffector::Reveal(std::vector<std::string> steps,
                                       std::shared_ptr<tasks::CancellationTokenSource> source) {
    Write("");
    _cancellationTokenSource = source;
    std::string shown;
    for (const std::string& step : steps) {
        shown += step;
        // Checked after the pause and before the write, so a stopped reveal cannot overwrite the
        // full text. If "Hello" is stopped at "He", the loop wakes with "Hel" and leaves without
        // writing it.
        if ((source && source->IsCancellationRequested()) || IsDestroyed())
            co_return;
        Write(shown);
        auto delay = tasks::WallDelay(_interval);
        co_await delay;
    }
}

void TextEffector::StopDsiplayTextEffect() {
    if (_cancellationTokenSource)
        _cancellationTokenSource->Cancel();
    EnsureText();
    // Empty before the first display, when the label keeps what it has.
    if (!_displayText.empty())
        Write(_displayText);
}

}  // namespace gorvane
