/*
 * Checks how an analytics event becomes one line of JSON, and how such lines get into a file. The
 * format tests build a line with a fixed time, format it and parse it back, looking at the raw
 * text where parsing would hide a difference. The file tests append through JsonLinesFile in a
 * temporary folder and read the result from disk. They rest on one rule: an event takes exactly
 * one line, which is why newlines, torn endings and concurrent writers each have their own test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Analytics/EventLog.h"
#include "Platform/Log/Log.h"
#include "testing/Prefs/TemporaryUserData.h"
#include "tests/Platform/Analytics/EventFileSupport.h"

namespace gorvane::analytics {
namespace {

using testing::Json;
using testing::ManualClock;
using testing::ReadJsonLines;
using testing::ReadText;

// Every line gets the same time, since the clock is made anew for each call and never advanced, so
// the output does not depend on when the test runs.
EventLine Line(std::string name, EventParameters parameters) {
    return EventLine{
        ManualClock().AsClock()(), "custom", std::move(name), std::move(parameters), {}};
}

TEST(EventLineFormat, KeepsEveryKindOrderAndTime) {
    EventParameters parameters;
    parameters.SetString("text", "u1")
        .SetString("noValue", std::nullopt)
        .SetInt("int", -7)
        .SetLong("long", 9007199254740993LL)
        .SetFloat("float", 0.1f)
        .SetDouble("double", 0.1)
        .SetBool("bool", false);
    EventLine line = Line("screenStarted", parameters);
    // Gives the time a fraction, to show that it is written with its three digits of milliseconds.
    line.time += std::chrono::milliseconds(123);

    const std::string text = FormatEventLine(line);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Checked on the raw text: a float widened to double before printing would read
    // 0.10000000149011612 here.
    EXPECT_NE(text.find("\"float\":{\"type\":\"float\",\"value\":0.1}"), std::string::npos) << text;

    Json json = Json::parse(text);
    EXPECT_EQ(json["time"], "2024-05-01T12:00:00.123Z");
    EXPECT_EQ(json["kind"], "custom");
    EXPECT_EQ(json["name"], "screenStarted");
    EXPECT_FALSE(json.contains("items"));

    struct Expected {
        const char* name;
        const char* type;
        Json value;
    };
    // A string set without a value keeps its type and gets a null value. The entries stand in the
    // order they were set above, which the loop below relies on.
    const std::vector<Expected> expected = {
        {"text", "string", "u1"}, {"noValue", "string", nullptr},
        {"int", "int", -7},       {"long", "long", 9007199254740993LL},
        {"float", "float", 0.1},  {"double", "double", 0.1},
        {"bool", "bool", false},
    };
    ASSERT_EQ(json["parameters"].size(), expected.size());
    std::size_t index = 0;
    // Json is the ordered variant of the library's type, so this walks the parameters as written;
    // the default type would sort them by name and hide a wrong order.
    for (const auto& [name, entry] : json["parameters"].items()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(name, expected[index].name);
        EXPECT_EQ(entry["type"], expected[index].type);
        EXPECT_EQ(entry["value"], expected[index].value);
        ++index;
    }
    // This is 2^53 + 1, the first whole number a double cannot hold; passing through one would
    // turn the final 3 into a 2.
    EXPECT_EQ(json["parameters"]["long"]["value"].get<std::int64_t>(), 9007199254740993LL);
    EXPECT_EQ(json["parameters"]["float"]["value"].get<float>(), 0.1f);
}

TEST(EventLineFormat, SettingANameAgainReplacesItInPlace) {
    EventParameters parameters;
    parameters.SetString("a", "x").SetInt("b", 1).SetString("c", "z");
    // The second value has another type, so the type has to change with it while "b" keeps its
    // place between "a" and "c".
    parameters.SetFloat("b", 2.5f);
    Json json = Json::parse(FormatEventLine(Line("e", parameters)));
    std::vector<std::string> names;
    for (const auto& [name, entry] : json["parameters"].items())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(json["parameters"]["b"]["type"], "float");
    EXPECT_EQ(json["parameters"]["b"]["value"], 2.5);
}

TEST(EventLineFormat, NonFiniteNumbersAndBadTextStayValidJson) {
    EventParameters parameters;
    // JSON has no NaN or infinity, so these become null and only the type tells what they were.
    // The bytes FF and FE cannot occur in UTF-8, and the text around them still has to come out as
    // a string.
    parameters.SetFloat("nan", std::numeric_limits<float>::quiet_NaN())
        .SetDouble("inf", std::numeric_limits<double>::infinity())
        .SetString("broken", std::string("a\xff\xfe") + "\nb");
    const std::string text = FormatEventLine(Line("e", parameters));
    // The newline within the value has to be escaped, as a raw one would split the event over two
    // lines of the file.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    Json json = Json::parse(text);
    EXPECT_EQ(json["parameters"]["nan"]["type"], "float");
    EXPECT_TRUE(json["parameters"]["nan"]["value"].is_null());
    EXPECT_TRUE(json["parameters"]["inf"]["value"].is_null());
    EXPECT_TRUE(json["parameters"]["broken"]["value"].is_string());
}

TEST(EventLineFormat, SecretsAreRedacted) {
    struct Case {
        const char* name;
        bool markedSecret;
    };
    // A value is hidden either because it was set as a secret, whatever its name, or because the
    // name contains a telling word, as in "transactionReceipt" and "receipt_id", so letter case
    // does not matter there.
    const std::vector<Case> cases = {
        {"anything", true},          {"transactionReceipt", false}, {"receipt_id", false},
        {"server.authToken", false}, {"user_password", false},      {"clientSecret", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventParameters parameters;
        if (c.markedSecret)
            parameters.SetSecret(c.name, "s3cr3t-value");
        else
            parameters.SetString(c.name, "s3cr3t-value");
        const std::string text = FormatEventLine(Line("e", parameters));
        EXPECT_EQ(text.find("s3cr3t-value"), std::string::npos) << text;
        Json entry = Json::parse(text)["parameters"][c.name];
        EXPECT_EQ(entry["type"], "string");
        EXPECT_TRUE(entry["value"].is_null());
        EXPECT_EQ(entry["redacted"], true);
    }
    // Beginning with "auth" does not make a name secret: the user id has to stay readable, while
    // "server.authToken" above is hidden.
    EventParameters plain;
    plain.SetString("authenticateUserId", "u1");
    EXPECT_FALSE(
        Json::parse(FormatEventLine(Line("e", plain)))["parameters"]["authenticateUserId"].contains(
            "redacted"));
}

TEST(EventLineFormat, ItemsAreParameterGroups) {
    EventLine line = Line("transaction", {});
    EventParameters item;
    item.SetString("itemName", "Pack").SetLong("itemAmount", 1);
    line.items.push_back(item);
    Json json = Json::parse(FormatEventLine(line));
    ASSERT_EQ(json["items"].size(), 1u);
    EXPECT_EQ(json["items"][0]["itemAmount"]["type"], "long");
    EXPECT_EQ(json["items"][0]["itemName"]["value"], "Pack");
}

class JsonLinesFileTest : public ::testing::Test {
protected:
    prefs::TemporaryUserData userData;
    // The folder "sub" is not made here; the first test leaves that to JsonLinesFile, while tests
    // that put something in the file's place create it themselves.
    std::filesystem::path File() const { return userData.Folder() / "sub" / "events.jsonl"; }
};

TEST_F(JsonLinesFileTest, AppendsOneLinePerEventToAPrivateFile) {
    {
        // The scope closes this file before the second one opens the same path, so the first line
        // survives only if opening appends and does not truncate.
        JsonLinesFile first(File());
        EXPECT_TRUE(first.Append(Line("one", {})));
    }
    JsonLinesFile second(File());
    EXPECT_TRUE(second.Append(Line("two", {})));
    second.Flush();

    std::vector<Json> lines = ReadJsonLines(File());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "one");
    EXPECT_EQ(lines[1]["name"], "two");
    struct stat info {};
    ASSERT_EQ(::stat(File().c_str(), &info), 0);
    // The mask leaves out the bits for the file's type; 0600 lets only the owner read and write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(JsonLinesFileTest, AWriteThatFailsIsReportedAndDropped) {
    std::filesystem::create_directories(userData.Folder());
    // A plain file where a folder is needed makes the path impossible to open, whatever rights the
    // user running the test has.
    std::ofstream(userData.Folder() / "plain-file") << "x";
    log::Capture logs;
    JsonLinesFile file(userData.Folder() / "plain-file" / "events.jsonl");
    // The failure comes back as false and not as an exception, and the warning names the event
    // that was lost.
    EXPECT_FALSE(file.Append(Line("lost", {})));
    EXPECT_TRUE(logs.Contains(log::Level::Warning, "lost"));
}

TEST_F(JsonLinesFileTest, AFileEndingMidLineGetsTheNextEventOnALineOfItsOwn) {
    std::filesystem::create_directories(File().parent_path());
    // Written without a newline at its end, like a line cut off halfway. The temporary stream is
    // closed at the end of the statement, so the text is on disk before the file is opened again.
    std::ofstream(File()) << "{\"name\": \"torn";
    JsonLinesFile file(File());
    EXPECT_TRUE(file.Append(Line("whole", {})));
    EXPECT_TRUE(file.Append(Line("next", {})));
    // Read as plain text, since the torn line is not valid JSON and ReadJsonLines would throw on
    // it.
    std::ifstream in(File());
    std::vector<std::string> lines;
    for (std::string text; std::getline(in, text);)
        lines.push_back(text);
    // The missing newline is added once, before the first event; adding it before the second as
    // well would give an empty fourth line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "{\"name\": \"torn");
    EXPECT_EQ(Json::parse(lines[1])["name"], "whole");
    EXPECT_EQ(Json::parse(lines[2])["name"], "next");
}

TEST_F(JsonLinesFileTest, AFifoInTheFilesPlaceIsRefusedWithoutBlocking) {
    std::filesystem::create_directories(File().parent_path());
    // Opening a pipe for writing normally waits until someone reads from it, and nobody does here,
    // so an ordinary open would hang the test.
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    log::Capture logs;
    JsonLinesFile file(File());
    EXPECT_FALSE(file.Append(Line("dropped", {})));
    file.Flush();
    EXPECT_TRUE(logs.Contains(log::Level::Warning, "dropped"));
    // The pipe is still there, so it was neither removed nor replaced by a regular file.
    EXPECT_EQ(std::filesystem::symlink_status(File()).type(), std::filesystem::file_type::fifo);
}

TEST_F(JsonLinesFileTest, LinesOfConcurrentWritersNeverMix) {
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([this, t] {
            // Each writer its own file object: only O_APPEND keeps the lines whole.
            JsonLinesFile file(File());
            EventParameters parameters;
            // The padding makes the lines long enough for mixing to show, and each writer has a
            // letter of its own.
            parameters.SetString("padding", std::string(300, static_cast<char>('a' + t)));
            for (int i = 0; i < kLines; ++i) {
                parameters.SetInt("index", i);
                file.Append(Line("w" + std::to_string(t), parameters));
            }
        });
    }
    // Reading starts only after every writer has finished and closed its file.
    for (auto& writer : writers)
        writer.join();

    std::vector<Json> lines = ReadJsonLines(File());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    // A mixed line would already have failed to parse. The set drops repeats, so 800 different
    // pairs of writer and index in 800 lines mean that none was lost or written twice.
    std::set<std::pair<std::string, int>> seen;
    for (const Json& line : lines)
        seen.insert({line["name"], line["parameters"]["index"]["value"].get<int>()});
    EXPECT_EQ(seen.size(), lines.size());
}

}  // namespace
}  // namespace gorvane::analytics
