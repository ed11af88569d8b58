/*
 * Runs one battle as a match on the embedded server, from the players' joining to the results.
 * Client messages, joins and leaves arrive through callbacks, and whatever must happen later is a
 * text signal the match sends to itself. The flow is: all players join, the set-up builds the
 * battle, all report that they have loaded, then turns alternate between BeginTurn and Resolve
 * until EndWith writes the results. The rules of combat are left to Battle; this code keeps
 * phases, turn numbers and timers. Delayed signals are not cancelled, so they carry a turn or
 * absence number and are dropped when it is out of date.
 */
#include "Server/Battle/BattleServerParts.h"

namespace gorvane::battle {

using namespace detail;

namespace {

// ---- the match handler ----------------------------------------------------------------------

enum class Phase { WaitingForPlayers, Loading, Battle, Ended };

// The phase moves forward only, and Ended can be reached from Loading as well as from Battle.
// _turnOpen is true from BeginTurn until Resolve or EndWith and decides whether an action, the
// computer's move or a timeout may still settle the turn.
class BattleMatchHandler final : public gameserver::embedded::IMatchHandler {
public:
    // Reads the battle's parameters, each with a default. Throws when a number cannot be read or
    // the number of players does not fit the mode, so no handler exists for such a battle.
    BattleMatchHandler(std::shared_ptr<BattleServer> battles,
                       const std::map<std::string, std::string>& params)
        : _battles(std::move(battles)) {
        auto param = [&](const char* name, const std::string& fallback) {
            auto found = params.find(name);
            return found == params.end() ? fallback : found->second;
        };
        _npc = param("mode", "npc") == "npc";
        _training = param("training", "false") == "true";
        _seed = std::stoull(param("seed", "1"));
        // Zero or negative counts become one round.
        _rounds = std::max(1, std::stoi(param("rounds", "1")));
        _lootPot = std::stoi(param("lootPot", "0"));
        std::string ids = param("players", "");
        // Splits the list at commas and skips empty parts: "a,,b" gives the players a and b. Where
        // no comma is left, the minimum with the size makes the end of the text the last
        // separator.
        for (std::size_t start = 0; start <= ids.size();) {
            const std::size_t comma = std::min(ids.find(',', start), ids.size());
            if (comma > start)
                _players.push_back(Player{ids.substr(start, comma - start)});
            start = comma + 1;
        }
        if (_players.empty() || _players.size() > 2 || (_npc && _players.size() != 1))
            throw std::invalid_argument("A battle needs one player and a computer, or two players");
        // The place in the list is the side, 0 or 1, so 1 - side is the opponent throughout.
        // Against the computer, the player has side 0 and the computer side 1.
        for (std::size_t i = 0; i < _players.size(); ++i)
            _players[i].side = static_cast<int>(i);
    }

    // Handles first joins and returns alike. A return stores the new presence, but resends nothing
    // by itself: the client asks for the state with its own messages.
    void OnJoin(MatchContext& match, const gameserver::UserPresence& presence) override {
        Player* player = Find(presence.UserId);
        if (!player)
            return;  // not one of the battle's players: a spectator who gets nothing
        _server = match.Server().weak_from_this();
        _matchId = match.MatchId();
        // Read before the flag is set below, or a first join would look like a return and loading
        // would not start.
        const bool rejoin = player->joined;
        player->presence = presence;
        player->joined = true;
        player->connected = true;
        ++player->absence;  // a pending disconnect wait no longer counts
        if (_phase == Phase::Ended)
            return;
        _battles->SetActive(player->userId, _matchId);
        // Loading starts once, with the first join that completes the set of players.
        if (!rejoin && _phase == Phase::WaitingForPlayers &&
            std::all_of(_players.begin(), _players.end(),
                        [](const Player& p) { return p.joined; })) {
            _phase = Phase::Loading;
            if (_players.size() == 2)
                match.Server().Atomically([&] {
                    ChatRpcs::RecordOpponents(match.Server(), _players[0].userId,
                                              _players[1].userId);
                });
            // Later, so the players' clients hold the match before the set-up reaches them.
            After(match, _battles->Timings().LoadingSetupDelay, "setup");
        }
    }

    void OnLeave(MatchContext& match, const gameserver::UserPresence& presence) override {
        Player* player = Find(presence.UserId);
        // A leave of an older session is ignored: if the player has already joined again with a
        // new one, they are still here.
        if (!player || player->presence.SessionId != presence.SessionId)
            return;
        player->connected = false;
        // After the end there is no one to wait for; the match closes as soon as the last player
        // has gone.
        if (_phase == Phase::Ended) {
            if (std::none_of(_players.begin(), _players.end(),
                             [](const Player& p) { return p.connected; }))
                Close(match);
            return;
        }
        // The number goes into the signal. If the first join made it 1, this leave makes it 2 and
        // sends "absent:u1:2"; a return makes it 3, and the signal no longer matches.
        const std::uint64_t absence = ++player->absence;
        UserDisconnectedMessage notice{static_cast<float>(_battles->Timings().DisconnectWait), 0};
        // The player who left is already marked as not connected, so the loop reaches just the
        // opponent.
        for (const auto& other : _players)
            if (other.connected)
                Send(match, OpCode::PlayerDisconnected, json::ToJson(notice), other);
        After(match, _battles->Timings().DisconnectWait,
              "absent:" + player->userId + ":" + std::to_string(absence));
    }

    // Messages without a sender, or from someone who is not a player of this battle, are dropped
    // before the code is looked at.
    void OnState(MatchContext& match, const gameserver::MatchState& state) override {
        if (!state.UserPresence)
            return;
        Player* player = Find(state.UserPresence->UserId);
        if (!player)
            return;
        switch (static_cast<OpCode>(state.OpCode)) {
            case OpCode::LoadingRequest:
                // Before the set-up there is nothing to send; SetUpFromWorld sends the loading
                // data to the players once it exists.
                if (_battle)
                    SendLoading(match, *player);
                break;
            case OpCode::LoadingReady:
                break;
            case OpCode::PlayerIsDone:
                player->loaded = true;
                // The last player to finish loading starts the battle for both.
                if (_phase == Phase::Loading &&
                    std::all_of(_players.begin(), _players.end(),
                                [](const Player& p) { return p.loaded; })) {
                    _phase = Phase::Battle;
                    _startTime = match.Strand().Now();
                    for (const auto& each : _players)
                        SendBeginMatch(match, each);
                    // _turnId is still 0 here, so "next:0" matches and BeginTurn opens turn 1.
                    After(match, _battles->Timings().FirstTurnDelay, "next:0");
                    After(match, _battles->Timings().PingInterval, "ping");
                } else if (_phase == Phase::Battle && _turnOpen) {
                    SendBeginRound(match, *player);  // a rejoin: the turn now running
                }
                break;
            case OpCode::Reconnect:
                if (_battle)
                    SendReconnect(match, *player);
                break;
            case OpCode::ActionInput:
                HandleInput(match, *player, state.State);
                break;
            case OpCode::Quit:
                // Quitting hands the win to the other side, which against the computer is side 1.
                // Once the match has ended, a quit changes nothing.
                if (_phase == Phase::Loading || _phase == Phase::Battle) {
                    log::Info("Battle server: {} quit match {}", player->userId, _matchId);
                    EndWith(match, 1 - player->side);
                }
                break;
            default:
                break;  // pings and the rest need no answer
        }
    }

    // A signal is "kind" or "kind:argument", split at the first colon. Apart from
    // "opponent-disconnect", which reports whether it took effect, the answer is empty.
    std::string OnSignal(MatchContext& match, const std::string& data) override {
        _server = match.Server().weak_from_this();
        _matchId = match.MatchId();
        const auto colon = data.find(':');
        const std::string kind = data.substr(0, colon);
        const std::string argument = colon == std::string::npos ? "" : data.substr(colon + 1);
        if (kind == "setup") {
            SetUp(match);
        } else if (kind == "next") {
            // The number must still be that of the turn just resolved, so a late signal cannot
            // begin a turn twice.
            if (_phase == Phase::Battle && std::to_string(_turnId) == argument)
                BeginTurn(match);
        } else if (kind == "round") {
            if (_phase == Phase::Battle && std::to_string(_turnId) == argument) {
                // The new round must start first, since BeginTurn reads the acting monster and the
                // order from the battle.
                _battle->StartNextRound();
                BeginTurn(match);
            }
        } else if (kind == "npc") {
            // The computer moves only while its own turn is open and it has not been declared
            // gone.
            if (_turnOpen && std::to_string(_turnId) == argument && !_npcGone) {
                ActionInputDbo input = _battle->ChooseNpcAction();
                auto result = _battle->Act(1, input);
                // If the battle refuses the chosen action, the computer passes, so the turn is
                // still resolved.
                Resolve(match, result ? std::move(*result) : _battle->Pass());
            }
        } else if (kind == "turn") {
            // The time limit of turn 5 arrives as "turn:5". If the player has acted by then, the
            // turn is closed or its number is 6, and the signal is ignored.
            if (_turnOpen && std::to_string(_turnId) == argument) {
                log::Info("Battle server: the turn ran out in match {}; passing", _matchId);
                Resolve(match, _battle->Pass());
            }
        } else if (kind == "ping") {
            // The ping signal renews itself during loading and battle and runs out once the match
            // has ended; with pings disabled it still renews but sends nothing.
            if (_phase == Phase::Battle || _phase == Phase::Loading) {
                if (_battles->PingsEnabled())
                    for (const auto& player : _players)
                        if (player.connected)
                            Send(match, OpCode::Ping, "{}", player);
                After(match, _battles->Timings().PingInterval, "ping");
            }
        } else if (kind == "absent") {
            // Split at the last colon, so a user id that contains colons stays whole.
            const auto split = argument.rfind(':');
            Player* player = Find(argument.substr(0, split));
            // Three things must hold: the player is still away, it is the same absence that was
            // timed, and the match has not ended. Then the other side wins.
            if (player && !player->connected &&
                std::to_string(player->absence) == argument.substr(split + 1) &&
                (_phase == Phase::Loading || _phase == Phase::Battle)) {
                log::Info("Battle server: {} did not come back to match {}", player->userId,
                          _matchId);
                EndWith(match, 1 - player->side);
                // With both players away, no later leave will close the match, so it is closed
                // here.
                if (std::none_of(_players.begin(), _players.end(),
                                 [](const Player& p) { return p.connected; }))
                    Close(match);
            }
        } else if (kind == "opponent-disconnect") {
            // Plays a lost connection of the computer opponent. The player gets the same notice as
            // for a human opponent, and if the match is still on after the wait, "npc-gone" gives
            // side 0 the win.
            if (_npc && !_npcGone && (_phase == Phase::Loading || _phase == Phase::Battle)) {
                _npcGone = true;
                UserDisconnectedMessage notice{
                    static_cast<float>(_battles->Timings().DisconnectWait), 0};
                Send(match, OpCode::PlayerDisconnected, json::ToJson(notice), _players[0]);
                After(match, _battles->Timings().DisconnectWait, "npc-gone");
                return "disconnected";
            }
            return "";
        } else if (kind == "npc-gone") {
            if (_phase == Phase::Loading || _phase == Phase::Battle)
                EndWith(match, 0);
        } else if (kind == "close") {
            if (_phase == Phase::Ended)
                Close(match);
        }
        return "";
    }

private:
    // One human player's seat. It stays for the whole match, while presence and connected follow
    // the player's current connection.
    struct Player {
        std::string userId;
        int side = 0;
        gameserver::UserPresence presence;
        bool joined = false;
        bool connected = false;
        bool loaded = false;
        std::uint64_t absence = 0;  // counts joins and leaves: tells a stale disconnect wait
        UserBattleInfo info;
    };

    // The pointer stays valid because _players is filled in the constructor and its size does not
    // change afterwards.
    Player* Find(const std::string& userId) {
        for (auto& player : _players)
            if (player.userId == userId)
                return &player;
        return nullptr;
    }

    // Signals the match `seconds` later on its strand (the timers end with the match).
    void After(MatchContext& match, double seconds, std::string signal) {
        match.SignalLater(seconds, std::move(signal));
    }

    // Ends the match record later (never from inside one of its own callbacks).
    void Close(MatchContext& match) {
        if (_closing)
            return;
        // The deferred call holds a weak server pointer and the match id instead of this handler,
        // so it keeps neither alive. _closing takes the result of Defer, and once it is true
        // further calls do nothing.
        _closing = match.Strand().Defer([server = _server, id = _matchId] {
            if (auto alive = server.lock())
                alive->EndMatch(id);
        });
    }

    // Skips players who are not connected. Nothing is queued for them; on return they ask for the
    // current state.
    void Send(MatchContext& match, OpCode op, const std::string& body, const Player& to) {
        if (!to.connected)
            return;
        match.Broadcast(static_cast<std::int64_t>(op), body, {to.presence});
    }

    // The name shown is the display name, or the username where that is empty. For a user without
    // an account, name and avatar stay unset.
    UserBattleInfo InfoOf(EmbeddedServer& server, const std::string& userId,
                          const std::vector<MonsterDbo>& team) const {
        UserBattleInfo info;
        info.Rank = "1";
        info.Monsters = json::List<MonsterDbo>(team);
        if (userId == BattleServer::NpcUserId) {
            info.AvatarId = BattleServer::NpcAvatarId;
            info.Nickname = "Trainer";
        } else if (auto account = server.FindAccount(userId)) {
            info.AvatarId = account->User.AvatarUrl;
            info.Nickname = account->User.DisplayName.empty() ? account->User.Username
                                                              : account->User.DisplayName;
        }
        return info;
    }

    // The players' teams, items and names are read as one state of the world.
    void SetUp(MatchContext& match) {
        match.Server().Atomically([&] { SetUpFromWorld(match); });
    }

    void SetUpFromWorld(MatchContext& match) {
        // Runs only during loading and only once: a match that ended before the delay was over
        // builds no battle.
        if (_phase != Phase::Loading || _battle)
            return;
        EmbeddedServer& server = match.Server();
        std::array<std::vector<MonsterDbo>, 2> teams;
        teams[0] = BattleTeam(server, _players[0].userId);
        // The computer's team is derived from the player's own team and the seed; a second human
        // brings their own.
        teams[1] = _npc ? MirrorTeam(teams[0], _seed) : BattleTeam(server, _players[1].userId);
        try {
            BattleSettings settings;
            // Wins needed for a majority, with integer division: 1 round needs 1, 3 rounds need 2,
            // 5 rounds need 3.
            settings.RoundsToWin = _rounds / 2 + 1;
            _battle.emplace(teams, _battles->Catalogues(server), _seed, settings);
            // A player's battle items are the ones equipped in the lobby, for the whole team.
            for (const auto& player : _players)
                _battle->SetSideItems(player.side,
                                      InventoryRpcs::EquippedBattleItems(server, player.userId));
        } catch (const std::exception& e) {
            log::Error("Battle server: match {} cannot start: {}", _matchId, e.what());
            // A battle that cannot be built ends the match without results. The players are also
            // cleared as active, so they are not held in a match that did not start.
            _phase = Phase::Ended;
            for (const auto& player : _players)
                _battles->ClearActive(player.userId, _matchId);
            return;
        }
        _players[0].info = InfoOf(server, _players[0].userId, teams[0]);
        // _npcInfo is filled for both kinds of opponent, and a second human gets a copy in their
        // own seat.
        _npcInfo = InfoOf(server, _npc ? BattleServer::NpcUserId : _players[1].userId, teams[1]);
        if (!_npc)
            _players[1].info = _npcInfo;
        // Chosen from the seed, so both players see the same scene: seed 7 gives background 1 and
        // sound 1.
        _background = static_cast<int>(_seed % 3);
        _sound = static_cast<int>(_seed % 2);
        for (const auto& player : _players)
            SendLoading(match, player);
        After(match, _battles->Timings().PingInterval, "ping");
    }

    // One side of the battle as `player` sees it, with its monsters as they are now.
    UserBattleInfo SideInfo(const Player& player, int side) const {
        UserBattleInfo info = side == player.side ? player.info
                              : _npc              ? _npcInfo
                                                  : _players[static_cast<std::size_t>(side)].info;
        // The stored info holds the team from the set-up; replacing it with the battle's records
        // shows the current state after a reconnect.
        info.Monsters = json::List<MonsterDbo>(_battle->SideRecords(side));
        return info;
    }

    json::List<std::shared_ptr<UserPresence>> Presences(MatchContext& match) const {
        auto presences = json::List<std::shared_ptr<UserPresence>>::Empty();
        for (const auto& presence : match.Presences())
            presences.push_back(std::make_shared<UserPresence>(ToRecord(presence)));
        return presences;
    }

    int MonstersPerSide() const { return static_cast<int>(_battle->SideRecords(0).size()); }

    // Self and enemy are seen from the receiving player, so the two players get the same sides
    // swapped. Needs a built battle, as the other senders of battle state do.
    void SendLoading(MatchContext& match, const Player& player) {
        LoadingInfoMessage loading;
        loading.SelfUserBattleInfo = SideInfo(player, player.side);
        loading.EnemyUserBattleInfo = SideInfo(player, 1 - player.side);
        loading.MonstersAnimations = json::List<MonsterAnimationSet>::Empty();
        loading.BackgroundIndex = _background;
        loading.SoundIndex = _sound;
        loading.BattleTime = _battles->Timings().TurnSeconds;
        // The mode is the number of monsters on side 0, so a team of three gives 3.
        loading.BattleMode = MonstersPerSide();
        loading.Presences = Presences(match);
        loading.PreloadMatchEffectSpecs = json::List<AbilityEffectSpecDbo>::Empty();
        Send(match, OpCode::LoadingSetup, json::ToJson(loading), player);
    }

    void SendReconnect(MatchContext& match, const Player& player) {
        ReconnectMatchMessage message;
        message.BackgroundIndex = _background;
        message.SoundIndex = _sound;
        message.SelfUserBattleInfo = SideInfo(player, player.side);
        message.EnemyUserBattleInfo = SideInfo(player, 1 - player.side);
        message.BattleTime = _battles->Timings().TurnSeconds;
        // Seconds since the battle began; during loading the start time is not set yet, so 0 is
        // sent.
        message.MatchTime =
            _phase == Phase::Battle ? static_cast<float>(match.Strand().Now() - _startTime) : 0.0f;
        message.BattleMode = MonstersPerSide();
        message.Presences = Presences(match);
        Send(match, OpCode::Reconnect, json::ToJson(message), player);
    }

    void SendBeginMatch(MatchContext& match, const Player& player) {
        BeginMatchMessage message;
        message.SelfMonsters = json::List<MonsterDbo>(_battle->SideRecords(player.side));
        message.EnemyMonsters = json::List<MonsterDbo>(_battle->SideRecords(1 - player.side));
        Send(match, OpCode::BeginMatch, json::ToJson(message), player);
    }

    // Describes the running turn for one player. It is also sent alone, after a return or a
    // refused action, and changes nothing in the battle.
    void SendBeginRound(MatchContext& match, const Player& player) {
        BeginRoundMessage message;
        message.CurrentMonsterAction = _battle->Acting().Id;
        message.MonsterActionOrder = json::List<json::Text>::Empty();
        for (const auto& id : _battle->ActionOrder())
            message.MonsterActionOrder.push_back(json::Text(id));
        message.AvailableMonsterInput = json::List<bool>::Empty();
        // One entry for each of the player's own fighters, in the battle's order, true for the one
        // that acts now. On the opponent's turn the entries are false.
        for (const auto& fighter : _battle->Fighters())
            if (fighter.Side == player.side)
                message.AvailableMonsterInput.push_back(fighter.Id == _battle->Acting().Id);
        message.ActiveEffects = json::List<std::shared_ptr<AbilityEffectIndicatorDbo>>::Empty();
        for (auto& effect : _battle->ActiveEffects())
            message.ActiveEffects.push_back(
                std::make_shared<AbilityEffectIndicatorDbo>(std::move(effect)));
        message.TimelineState = std::make_shared<BattleTimeline>(_battle->Timeline());
        message.SelfMonstersDbo = json::List<MonsterDbo>(_battle->SideRecords(player.side));
        message.EnemyMonstersDbo = json::List<MonsterDbo>(_battle->SideRecords(1 - player.side));
        Send(match, OpCode::BeginRound, json::ToJson(message), player);
    }

    // Opens a turn and starts exactly one timer for it: the computer's thinking time or the time
    // limit.
    void BeginTurn(MatchContext& match) {
        // Raised before anything is scheduled, so signals still under way for the previous turn no
        // longer match.
        ++_turnId;
        _turnOpen = true;
        for (const auto& player : _players)
            SendBeginRound(match, player);
        const std::string id = std::to_string(_turnId);
        // The player's limit is the announced turn time plus a grace period, so an action sent in
        // the last moment can still arrive.
        if (_npc && _battle->ActingSide() == 1 && !_npcGone)
            After(match, _battles->Timings().NpcThink, "npc:" + id);
        else
            After(match, _battles->Timings().TurnSeconds + _battles->Timings().TurnGrace,
                  "turn:" + id);
    }

    void HandleInput(MatchContext& match, const Player& player, const std::string& body) {
        // An action counts only on the sender's own open turn, so a second message after a
        // resolved turn has no effect.
        if (!_turnOpen || _battle->ActingSide() != player.side)
            return;
        ActionInputPayload payload;
        try {
            payload = json::FromJson<ActionInputPayload>(body);
        } catch (const std::exception& e) {
            log::Warning("Battle server: an action input of {} does not read: {}", player.userId,
                         e.what());
            return;
        }
        // An empty list is ignored without an answer, and the turn's time limit keeps running. Of
        // several actions, the first is used.
        if (payload.Actions.empty())
            return;
        auto result = _battle->Act(player.side, payload.Actions[0]);
        if (!result) {
            log::Info("Battle server: refused an action of {} in match {}", player.userId,
                      _matchId);
            // The turn is the player's again: the same turn begins once more for them.
            SendBeginRound(match, player);
            return;
        }
        // Items are spent after the battle has accepted the action, and by what the outputs say
        // was used, not by what the client asked for.
        match.Server().Atomically([&] {
            for (const auto& output : result->Outputs)
                if (output.Type == ActionType::Item && !output.Item.Id.IsNullOrEmpty())
                    InventoryRpcs::SpendEquippedItem(match.Server(), player.userId,
                                                     output.Item.Id.Str());
        });
        Resolve(match, std::move(*result));
    }

    // Shared end of a turn for player actions, the computer's moves and passes. It sends the
    // outcome, then schedules the next turn or round or ends the match.
    void Resolve(MatchContext& match, TurnResult result) {
        // Closed first, so a time limit that arrives while the outcome is being shown does not
        // pass a second time.
        _turnOpen = false;
        ActionOutputMessage message;
        message.Actions = json::List<std::shared_ptr<ActionOutputDbo>>::Empty();
        for (auto& output : result.Outputs)
            message.Actions.push_back(std::make_shared<ActionOutputDbo>(std::move(output)));
        const std::string body = json::ToJson(message);
        for (const auto& player : _players)
            Send(match, OpCode::ActionOutput, body, player);
        const std::string id = std::to_string(_turnId);
        // Leaves the clients time to show the outcome: a quarter of a second for each output on
        // top of the fixed delay, so 4 outputs add 1 second.
        const double animation =
            _battles->Timings().OutputDelay + 0.25 * static_cast<double>(message.Actions.size());
        if (!result.RoundOver) {
            After(match, animation, "next:" + id);
            return;
        }
        if (result.MatchOver) {
            // The last round's result comes with the end of the match, not as a new round.
            EndWith(match, result.MatchWinner);
            return;
        }
        for (const auto& player : _players) {
            NewRoundMessage round;
            round.SelfMonsters = json::List<MonsterDbo>(_battle->SideRecords(player.side));
            round.EnemyMonsters = json::List<MonsterDbo>(_battle->SideRecords(1 - player.side));
            // Set separately for each receiver, so a round won by side 0 reads true for side 0 and
            // false for side 1.
            round.IsWinner = result.RoundWinner == player.side;
            Send(match, OpCode::NewRound, json::ToJson(round), player);
        }
        // The round signal carries the number of the turn just resolved, which stays current
        // because no new turn opens in between.
        After(match, animation + _battles->Timings().NextRoundDelay, "round:" + id);
    }

    // The single way to a decided result, used for quitting, absence and a regular win. The first
    // call counts; later ones return at once, so results are not written twice.
    void EndWith(MatchContext& match, int winner) {
        if (_phase == Phase::Ended)
            return;
        _phase = Phase::Ended;
        _turnOpen = false;
        // A match that ends during loading may have no battle yet; then the players are just
        // cleared as active, without results.
        if (_battle)
            _battle->Forfeit(winner);
        // The results are read, written and sent as one step of the world.
        match.Server().Atomically([&] {
            for (const auto& player : _players) {
                _battles->ClearActive(player.userId, _matchId);
                if (!_battle)
                    continue;
                EndMatchMessage message = Results(match.Server(), player, winner == player.side);
                Send(match, OpCode::EndMatch, json::ToJson(message), player);
            }
        });
        // The match stays for a while after the end, and the signal then closes it if the last
        // player's leaving has not done so before.
        After(match, _battles->Timings().CleanupDelay, "close");
    }

    // The player's results, written to their monsters and missions.
    EndMatchMessage Results(EmbeddedServer& server, const Player& player, bool won) {
        EndMatchMessage message;
        message.IsWinner = won;
        // 50 points for a win, 20 for a loss, none in training. Each monster of the side gets the
        // full amount; it is not divided among them.
        const float earned = _training ? 0.0f : (won ? 50.0f : 20.0f);
        message.lootpotWon = won && !_training ? static_cast<float>(_lootPot) : 0.0f;
        message.lootpotLost = !won && !_training ? static_cast<float>(_lootPot) : 0.0f;
        message.Monsters = json::List<std::shared_ptr<MonsterResultAfterBattle>>::Empty();
        for (const auto& fighter : _battle->Fighters()) {
            if (fighter.Side != player.side)
                continue;
            auto result = std::make_shared<MonsterResultAfterBattle>();
            result->ExpEarned = earned;
            MonsterDbo monster = _battle->Snapshot(fighter);
            auto stored =
                server.ReadStorage(kMonsters, kMonsterKeyPrefix + fighter.Id, player.userId);
            // Training leaves the stored monsters as they are, and a fighter without a stored
            // monster still gets an entry in the results.
            if (stored && !_training) {
                Json value = Json::parse(stored->Value, nullptr, false);
                if (value.is_object()) {
                    // Added to the stored value, not to the battle's snapshot, so changes made to
                    // the monster during the match are kept.
                    value["xp"] = value.value("xp", 0u) + static_cast<std::uint32_t>(earned);
                    if (won)
                        value["totalWins"] = value.value("totalWins", 0u) + 1;
                    Json history = value.value("matchHistory", Json::object());
                    // A history of the wrong type is started anew, because the counters below need
                    // an object.
                    if (!history.is_object())
                        history = Json::object();
                    history["matchs"] = history.value("matchs", 0) + 1;
                    history[won ? "wins" : "losses"] =
                        history.value(won ? "wins" : "losses", 0) + 1;
                    value["matchHistory"] = history;
                    gameserver::WriteStorageObject object;
                    object.Collection = kMonsters;
                    object.Key = stored->Key;
                    object.Value = Dump(value);
                    // The permissions are carried over from the stored object, so the write does
                    // not change who may read or write the monster.
                    object.PermissionRead = stored->PermissionRead;
                    object.PermissionWrite = stored->PermissionWrite;
                    server.WriteStorage(player.userId, object);
                    // The snapshot gets the new totals, so the player sees what was just stored.
                    monster.Xp = value.value("xp", 0u);
                    monster.TotalWins = value.value("totalWins", 0u);
                }
            }
            // Compared before subtracting, so the rest does not go below zero: at a threshold of
            // 130, 120 points leave 10 and 150 leave 0.
            result->ExpToNextLevel = monster.NextLvl > monster.Xp
                                         ? static_cast<float>(monster.NextLvl - monster.Xp)
                                         : 0.0f;
            result->Monster = monster;
            message.Monsters.push_back(std::move(result));
        }
        message.MissionDbo = Missions(server, player, won);
        return message;
    }

    json::List<MissionDbo> Missions(EmbeddedServer& server, const Player& player, bool won) {
        (void)won;
        return ProgressMissions(server, player.userId, _training, *_battle, player.side);
    }

    std::shared_ptr<BattleServer> _battles;
    // Weak, so the match does not keep its own server alive; Close locks it when the deferred call
    // runs.
    std::weak_ptr<EmbeddedServer> _server;
    std::string _matchId;
    bool _npc = true;
    bool _training = false;
    std::uint64_t _seed = 1;
    int _rounds = 1;
    int _lootPot = 0;
    std::vector<Player> _players;
    UserBattleInfo _npcInfo;  // the other side's info (the computer's, or the second player's)
    // Empty until the set-up has succeeded. Code that can run earlier must test it first.
    std::optional<Battle> _battle;
    Phase _phase = Phase::WaitingForPlayers;
    // Number of the latest turn, counted through the whole match and not reset between rounds, so
    // a signal from an earlier round cannot match.
    int _turnId = 0;
    bool _turnOpen = false;
    // Once set, the computer makes no more moves; a turn of its side then gets the ordinary time
    // limit.
    bool _npcGone = false;
    bool _closing = false;
    int _background = 0;
    int _sound = 0;
    double _startTime = 0;
};

}  // namespace

// Passes on the constructor's exceptions, so a caller must expect a throw for parameters that
// describe no valid battle.
std::unique_ptr<gameserver::embedded::IMatchHandler> MakeBattleMatchHandler(
    std::shared_ptr<BattleServer> battles, const std::map<std::string, std::string>& params) {
    return std::make_unique<BattleMatchHandler>(std::move(battles), params);
}

}  // namespace gorvane::battle
