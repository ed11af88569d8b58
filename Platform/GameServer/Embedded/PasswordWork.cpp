// E-mail sign-ins with their password work done off the serving thread: one worker thread hashes
// and checks the passwords of the sign-ins in turn (so at most one hash's memory is in use), and
// each sign-in is then handled on the main thread with the work's results.
#include <sodium.h>

#include <condition_variable>
#include <deque>
#include <thread>

#include "Platform/GameServer/Embedded/Detail/ServerState.h"
#include "Platform/Tasks/Scheduler.h"

namespace gorvane::gameserver::embedded {

namespace detail {

namespace {

// sodium_memzero is not optimized away, as a plain memset on memory about to be freed may be.
void Wipe(std::string& text) {
    sodium_memzero(text.data(), text.size());
}

}  // namespace

PasswordWork::~PasswordWork() {
    for (auto& [password, hash] : hashes)
        Wipe(password);
    for (auto& check : checks)
        Wipe(check.password);
}

// Does the slow part without touching server state, which lets it run on the worker thread without
// the state lock.
void PasswordWork::Run(unsigned long long opsLimit, std::size_t memLimit) {
    for (auto& [password, hash] : hashes) {
        char text[crypto_pwhash_STRBYTES];
        // Fails when the memory for the hash cannot be had. The hash then stays empty, which
        // PasswordMatches takes as not made.
        if (crypto_pwhash_str(text, password.data(), password.size(), opsLimit, memLimit) == 0)
            hash = text;
    }
    // The stored hash text carries its own salt and limits, so the limits given to Run play no
    // part in a check.
    for (auto& check : checks)
        check.matches = crypto_pwhash_str_verify(check.hash.c_str(), check.password.data(),
                                                 check.password.size()) == 0;
}

// The worker thread and its queue of sign-ins; a sign-in still queued when the server goes is
// answered 503.
class PasswordWorker {
public:
    // A job the worker takes ends with `done`; one still queued at destruction ends with
    // `dropped`. Either way its sign-in gets an answer.
    struct Job {
        PasswordWork work;
        std::function<void(PasswordWork&)> done;  // on the worker thread, after the work
        std::function<void()> dropped;
    };

    PasswordWorker(unsigned long long opsLimit, std::size_t memLimit)
        : _opsLimit(opsLimit), _memLimit(memLimit), _thread([this] { Serve(); }) {}
    ~PasswordWorker() {
        std::deque<Job> left;
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
            // Taken out under the lock, so the worker cannot start any of these jobs once stopping
            // is set.
            left.swap(_jobs);
        }
        _wake.notify_all();
        // Waits for the job in progress, including its `done`. The remaining jobs are then dropped
        // on the destroying thread, with the mutex free.
        _thread.join();
        for (auto& job : left)
            job.dropped();
    }

    void Add(Job job) {
        {
            std::lock_guard lock(_mutex);
            _jobs.push_back(std::move(job));
        }
        _wake.notify_one();
    }

private:
    void Serve() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
                // Stopping wins over queued jobs, which the destructor answers.
                if (_stopping)
                    return;
                job = std::move(_jobs.front());
                _jobs.pop_front();
            }
            // Runs outside the mutex, so Add never waits for a hash to finish.
            job.work.Run(_opsLimit, _memLimit);
            job.done(job.work);
        }
    }

    unsigned long long _opsLimit;
    std::size_t _memLimit;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _jobs;
    bool _stopping = false;
    std::thread _thread;  // last: it starts once the rest is made
};

}  // namespace detail

namespace {

TransportResponse Unavailable() {
    return {503,
            detail::Dump(Json{{"Error", {{"Code", 14}, {"Message", "The server is stopping."}}}})};
}

}  // namespace

// Answers from the prepared results when they cover this hash and password, and otherwise computes
// the check on the calling thread, which is slow.
bool EmbeddedServer::State::PasswordMatches(const std::string& hash,
                                            const std::string& password) const {
    if (prepared) {
        for (const auto& check : prepared->checks)
            if (check.hash == hash && detail::SameSecret(check.password, password))
                return check.matches;
        for (const auto& [plain, made] : prepared->hashes)
            if (!made.empty() && made == hash)
                return detail::SameSecret(plain, password);
    }
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// Foresees which hash or check the sign-in will need. No value means that nothing is to be
// prepared, and the request goes straight to Handle, which decides its answer.
std::optional<detail::PasswordWork> EmbeddedServer::State::PasswordWorkOf(
    const TransportRequest& request) const {
    // Tested before the body is parsed, so a request with a wrong key or too deep a nesting costs
    // neither parsing nor hashing.
    if (request.Operation != ops::kAuthenticateEmail ||
        request.Credential != CredentialKind::ServerKey ||
        !detail::SameSecret(request.Secret, options.ServerKey) ||
        JsonNesting(request.Body) > kMaxJsonNesting)
        return std::nullopt;
    // Parsing without exceptions gives a discarded value for broken JSON, which fails the
    // is_object test below.
    const Json body = Json::parse(request.Body, nullptr, false);
    if (!body.is_object() || !body.contains("Email") || !body["Email"].is_string() ||
        !body.contains("Password") || !body["Password"].is_string())
        return std::nullopt;
    const std::string email = detail::Lower(body["Email"].get<std::string>());
    const std::string password = body["Password"].get<std::string>();
    // Counted in bytes: 7 prepare nothing, 8 go on.
    if (password.size() < 8)
        return std::nullopt;
    detail::PasswordWork work;
    if (auto found = emails.find(email); found != emails.end()) {
        const detail::AccountRecord& account = accounts.at(found->second);
        // An account whose password is still plain gets that password hashed, not the one sent,
        // and PasswordMatches later compares the two.
        if (!account.unhashedPassword.empty())
            work.hashes.emplace_back(account.unhashedPassword, std::string());
        else
            work.checks.push_back({account.passwordHash, password});
    } else {
        const auto create = body.find("Create");
        // Only an explicit false rules out a new account; an absent Create, or one that is no
        // boolean, still prepares a hash.
        if (create != body.end() && create->is_boolean() && !create->get<bool>())
            return std::nullopt;
        work.hashes.emplace_back(password, std::string());
    }
    return work;
}

// Without password work the answer is given before this returns. Otherwise it comes later,
// normally on the main thread.
void EmbeddedServer::HandleAsync(TransportRequest request,
                                 std::function<void(TransportResponse)> answer) {
    std::optional<detail::PasswordWork> work;
    {
        detail::StateLock lock(*_state);
        work = _state->PasswordWorkOf(request);
        // The worker thread starts with the first sign-in that needs it and serves the later ones
        // too.
        if (work && !_state->passwordWorker)
            _state->passwordWorker = std::make_shared<detail::PasswordWorker>(
                _state->options.PasswordOpsLimit, _state->options.PasswordMemLimit);
    }
    if (!work) {
        answer(Handle(request));
        return;
    }
    // Shared because both ways a job can end need the same answer function.
    auto shared = std::make_shared<std::function<void(TransportResponse)>>(std::move(answer));
    // Held weakly, so a sign-in waiting in the queue does not keep the server alive.
    std::weak_ptr<EmbeddedServer> weak = weak_from_this();
    tasks::SchedulerHandle main = tasks::Scheduler::InstalledHandle();
    detail::PasswordWorker::Job job;
    job.work = std::move(*work);
    job.dropped = [shared] { (*shared)(Unavailable()); };
    job.done = [weak, main, shared, request = std::move(request)](detail::PasswordWork& done) {
        // Moved into shared ownership because the job is gone by the time the main thread runs the
        // posted work.
        auto result = std::make_shared<detail::PasswordWork>(std::move(done));
        const bool posted = main.Post([weak, shared, request, result] {
            auto server = weak.lock();
            if (!server) {
                (*shared)(Unavailable());
                return;
            }
            TransportResponse response;
            {
                detail::StateLock lock(*server->_state);
                // A plain pointer, valid for this one Handle call. The lock is held from setting
                // to clearing it, so no other request is matched against these results.
                server->_state->prepared = result.get();
                response = server->Handle(request);
                server->_state->prepared = nullptr;
            }
            (*shared)(std::move(response));
        });
        // When the main thread takes no more work, the answer is given here on the worker thread.
        if (!posted)
            (*shared)(Unavailable());
    };
    _state->passwordWorker->Add(std::move(job));
}

}  // namespace gorvane::gameserver::embedded
