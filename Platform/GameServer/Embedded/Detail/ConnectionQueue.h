#pragma once
// The outbound queue of one embedded socket connection: the server pushes on
// the main thread, the connection's receive thread pops and delivers. With a
// sink the queue keeps nothing: each item goes to the sink on the thread that
// pushes it, in push order (no receive thread).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/GameServer/Records.h"

namespace gorvane::gameserver::embedded::detail {

class ConnectionQueue {
public:
    // `open` is the channel's own flag, shared by its successive connections.
    explicit ConnectionQueue(std::shared_ptr<std::atomic<bool>> open) : _open(std::move(open)) {}

    // A match-data notice travels as its record (one for all its addressees); it is made
    // envelope text only for a channel that takes text alone.
    enum class Kind { Opened, Message, Closed, Match };
    struct Item {
        Kind kind = Kind::Message;
        std::string text;  // the envelope, or the close reason
        std::shared_ptr<const MatchState> match;
    };
    using Sink = std::function<void(Item item)>;

    // Before the first push.
    void SetSink(Sink sink) { _sink = std::move(sink); }

    void PushOpened() { Push({Kind::Opened, {}, {}}); }
    void PushMessage(std::string envelope) { Push({Kind::Message, std::move(envelope), {}}); }
    void PushItem(Item item) { Push(std::move(item)); }
    // Marks the connection closed at once; the receive thread delivers the
    // close after what was queued before it. Later pushes are dropped.
    void PushClosed(std::string reason) {
        {
            std::lock_guard lock(_mutex);
            if (_closing)
                return;
            _closing = true;
            _open->store(false);
            if (!_sink)
                _items.push_back({Kind::Closed, std::move(reason), {}});
        }
        if (_sink) {
            std::lock_guard delivering(_sinkMutex);
            _sink({Kind::Closed, std::move(reason), {}});
            return;
        }
        _ready.notify_one();
    }

    void SetOpen() { _open->store(true); }

    // Receive thread: waits for the next item; Done() follows its delivery.
    Item Pop() {
        std::unique_lock lock(_mutex);
        _ready.wait(lock, [this] { return !_items.empty(); });
        Item item = std::move(_items.front());
        _items.pop_front();
        _busy = true;
        if (item.kind == Kind::Closed)
            _finished = true;
        return item;
    }

    void Done() {
        {
            std::lock_guard lock(_mutex);
            _busy = false;
        }
        _idle.notify_all();
    }

    // Waits until everything pushed so far has been delivered; false when
    // `deadline` came first.
    bool WaitIdle(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(_mutex);
        return _idle.wait_until(lock, deadline,
                                [this] { return !_busy && (_items.empty() || _finished); });
    }

private:
    void Push(Item item) {
        if (_sink) {
            std::lock_guard delivering(_sinkMutex);
            {
                std::lock_guard lock(_mutex);
                if (_closing)
                    return;
            }
            _sink(std::move(item));
            return;
        }
        {
            std::lock_guard lock(_mutex);
            if (_closing)
                return;
            _items.push_back(std::move(item));
        }
        _ready.notify_one();
    }

    Sink _sink;
    std::recursive_mutex _sinkMutex;  // keeps the sink's calls in push order

    std::condition_variable _idle;
    bool _busy = false;
    bool _finished = false;

    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<Item> _items;
    bool _closing = false;
    std::shared_ptr<std::atomic<bool>> _open;
};

}  // namespace gorvane::gameserver::embedded::detail
