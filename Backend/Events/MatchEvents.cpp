/*
 * Builds a loading message from a reconnect event and logs the start of a match.
 */
#include "Backend/Events/MatchEvents.h"

#include "Platform/Log/Log.h"

namespace gorvane {

LoadingInfoMessage ReconnectMatchEvent::ConvertToBeginMatchMessage(
    const ReconnectMatchEvent& event) {
    // Fields not assigned below keep their defaults. The event is const and its fields are copied,
    // so it stays usable afterwards.
    LoadingInfoMessage loading;
    loading.SelfUserBattleInfo = event.Message.SelfUserBattleInfo;
    loading.EnemyUserBattleInfo = event.Message.EnemyUserBattleInfo;
    loading.BackgroundIndex = event.Message.BackgroundIndex;
    loading.SoundIndex = event.Message.SoundIndex;
    loading.BattleTime = event.Message.BattleTime;
    loading.Presences = event.Message.Presences;
    return loading;
}

BeginMatchMessageReceivedEvent::BeginMatchMessageReceivedEvent(BeginMatchMessage message)
    : Message(std::move(message)) {
    log::Info("BeginMatchMessageReceivedEvent");
}

}  // namespace gorvane
