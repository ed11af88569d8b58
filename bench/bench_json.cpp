// Reading and writing records: a roster of 1,000 monsters and one action
// output message, against nlohmann's plain parse of the same text (which
// builds a document tree and no records) and simdjson's (the reference for
// decoding speed: a document tree, no records).
#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>

#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Messages/ActionOutputMessage.h"
#include "Platform/Json/Json.h"
#include "tests/Support/RecordFixtures.h"

namespace {

using namespace gorvane;

constexpr int RosterSize = 1000;

const std::string& RosterText() {
    static const std::string text = [] {
        MonsterDbo monster = json::FromJson<MonsterDbo>(fixtures::Monster);
        json::List<MonsterDbo> roster;
        for (int i = 0; i < RosterSize; ++i) {
            MonsterDbo copy = monster;
            copy.NftId = "nft-" + std::to_string(i);
            copy.Level = static_cast<std::uint32_t>(i % 50);
            roster.push_back(copy);
        }
        return json::ToJson(roster);
    }();
    return text;
}

// Every member written, as the server sends it.
const std::string& ActionOutputText() {
    static const std::string text =
        json::ToJson(json::FromJson<std::shared_ptr<ActionOutputMessage>>(fixtures::ActionOutput));
    return text;
}

void Count(benchmark::State& state, std::size_t bytes, std::int64_t items) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.SetItemsProcessed(state.iterations() * items);
}

void DecodeRoster(benchmark::State& state) {
    const std::string& text = RosterText();
    for (auto _ : state) {
        auto roster = json::FromJson<json::List<MonsterDbo>>(text);
        benchmark::DoNotOptimize(roster);
    }
    Count(state, text.size(), RosterSize);
}
BENCHMARK(DecodeRoster);

void EncodeRoster(benchmark::State& state) {
    auto roster = json::FromJson<json::List<MonsterDbo>>(RosterText());
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = json::ToJson(roster);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    Count(state, bytes, RosterSize);
}
BENCHMARK(EncodeRoster);

void BaselineDomParseRoster(benchmark::State& state) {
    const std::string& text = RosterText();
    for (auto _ : state) {
        auto value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    Count(state, text.size(), RosterSize);
}
BENCHMARK(BaselineDomParseRoster);

// simdjson's DOM parse, its parser (and buffers) reused as a program would.
void ReferenceSimdjsonParse(benchmark::State& state, const std::string& text) {
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(text);
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson could not parse the text");
            break;
        }
        benchmark::DoNotOptimize(root);
    }
}

void ReferenceSimdjsonParseRoster(benchmark::State& state) {
    ReferenceSimdjsonParse(state, RosterText());
    Count(state, RosterText().size(), RosterSize);
}
BENCHMARK(ReferenceSimdjsonParseRoster);

void DecodeActionOutput(benchmark::State& state) {
    const std::string& text = ActionOutputText();
    for (auto _ : state) {
        auto message = json::FromJson<std::shared_ptr<ActionOutputMessage>>(text);
        benchmark::DoNotOptimize(message);
    }
    Count(state, text.size(), 1);
}
BENCHMARK(DecodeActionOutput);

void EncodeActionOutput(benchmark::State& state) {
    auto message = json::FromJson<std::shared_ptr<ActionOutputMessage>>(ActionOutputText());
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = json::ToJson(message);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    Count(state, bytes, 1);
}
BENCHMARK(EncodeActionOutput);

void BaselineDomParseActionOutput(benchmark::State& state) {
    const std::string& text = ActionOutputText();
    for (auto _ : state) {
        auto value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    Count(state, text.size(), 1);
}
BENCHMARK(BaselineDomParseActionOutput);

void ReferenceSimdjsonParseActionOutput(benchmark::State& state) {
    ReferenceSimdjsonParse(state, ActionOutputText());
    Count(state, ActionOutputText().size(), 1);
}
BENCHMARK(ReferenceSimdjsonParseActionOutput);

// The decode and simdjson's parse of the same text in turns, each timed on its own: both
// figures of a repetition come from the same stretch of time, so the ratio of their sums is
// not swayed by what the rest of the machine does from one stretch to the next.
template <class Decode>
void Paired(benchmark::State& state, const std::string& text, Decode decode) {
    using Clock = std::chrono::steady_clock;
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(text);
    Clock::duration ours{}, reference{};
    for (auto _ : state) {
        const auto start = Clock::now();
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson could not parse the text");
            break;
        }
        benchmark::DoNotOptimize(root);
        const auto parsed = Clock::now();
        decode(text);
        const auto decoded = Clock::now();
        reference += parsed - start;
        ours += decoded - parsed;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["decode_ns"] = std::chrono::duration<double, std::nano>(ours).count() / n;
    state.counters["simdjson_ns"] = std::chrono::duration<double, std::nano>(reference).count() / n;
}

void PairedRoster(benchmark::State& state) {
    Paired(state, RosterText(), [](const std::string& text) {
        auto roster = json::FromJson<json::List<MonsterDbo>>(text);
        benchmark::DoNotOptimize(roster);
    });
}
BENCHMARK(PairedRoster);

void PairedActionOutput(benchmark::State& state) {
    Paired(state, ActionOutputText(), [](const std::string& text) {
        auto message = json::FromJson<std::shared_ptr<ActionOutputMessage>>(text);
        benchmark::DoNotOptimize(message);
    });
}
BENCHMARK(PairedActionOutput);

}  // namespace
