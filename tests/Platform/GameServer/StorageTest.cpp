/*
 * Checks the rules for stored objects as seen by two signed-in users: who may read them, who may
 * change them, that a batch of writes succeeds or fails as a whole, and how long listings are
 * split into pages. Requests under test go through the client with a user's session. The server
 * object is used directly to set up objects that are not written by a client and to look at what
 * is really stored, whatever the read permission says.
 */
#include <gtest/gtest.h>

#include "tests/Platform/GameServer/GameServerFixture.h"

namespace gorvane::gameserver::testing {
namespace {

class StorageTest : public GameServerTest {
protected:
    StorageTest() {
        owner = SignInDevice("device-owner", "owner");
        other = SignInDevice("device-other", "other");
    }

    // Builds an object in the "Things" collection without naming an owner; the session that writes
    // it decides that. The version is left empty, and tests that need a version condition set it
    // on the result.
    WriteStorageObject Object(std::string key, ReadPermission read,
                              WritePermission write = WritePermission::OwnerWrite,
                              std::string value = R"({"n":1})") {
        return WriteStorageObject{"Things", std::move(key), std::move(value), "", read, write};
    }

    SessionPtr owner;
    SessionPtr other;
};

TEST_F(StorageTest, ReadsReturnOnlyWhatTheCallerMayRead) {
    // NoRead hides an object even from its owner, which is why the owner's own column below is
    // false for "hidden".
    Run(client->WriteStorageObjectsAsync(owner, {Object("hidden", ReadPermission::NoRead),
                                                 Object("private", ReadPermission::OwnerRead),
                                                 Object("public", ReadPermission::PublicRead)}));
    struct Case {
        const char* key;
        bool ownerReads;
        bool otherReads;
    };
    const Case cases[] = {
        {"hidden", false, false}, {"private", true, false}, {"public", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const StorageObjectId id{"Things", c.key, owner->UserId(), ""};
        // An object the caller may not read is left out of the result. The call itself succeeds,
        // so the check is on the count and not on an error.
        EXPECT_EQ(Run(client->ReadStorageObjectsAsync(owner, {id})).size(), c.ownerReads ? 1u : 0u);
        EXPECT_EQ(Run(client->ReadStorageObjectsAsync(other, {id})).size(), c.otherReads ? 1u : 0u);
    }
    auto ownList = Run(client->ListStorageObjectsAsync(owner, "Things", owner->UserId(), 100));
    auto otherList = Run(client->ListStorageObjectsAsync(other, "Things", owner->UserId(), 100));
    // Listing applies the same permissions: of three objects the owner sees two, and the other
    // user only the public one.
    EXPECT_EQ(ownList.Objects.size(), 2u);
    ASSERT_EQ(otherList.Objects.size(), 1u);
    EXPECT_EQ(otherList.Objects[0].Key, "public");
    EXPECT_EQ(otherList.Objects[0].Value, R"({"n":1})");

    // A read without an owner reads the caller's own object.
    auto own = Run(client->ReadStorageObjectsAsync(owner, {{"Things", "private", "", ""}}));
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].UserId, owner->UserId());
}

TEST_F(StorageTest, AnotherUsersObjectsCannotBeChanged) {
    Run(client->WriteStorageObjectsAsync(owner, {Object("mine", ReadPermission::PublicRead)}));
    // Written by the server in the owner's name but with NoWrite, so the object belongs to a user
    // who may not change it.
    server->WriteStorage(owner->UserId(), Object("locked", ReadPermission::PublicRead,
                                                 WritePermission::NoWrite, R"({"server":true})"));

    // The other user's write of the same key makes an object of their own.
    Run(client->WriteStorageObjectsAsync(
        other,
        {Object("mine", ReadPermission::PublicRead, WritePermission::OwnerWrite, R"({"n":2})")}));
    // The user id is part of an object's identity, so the same collection and key hold two
    // separate values here.
    EXPECT_EQ(server->ReadStorage("Things", "mine", owner->UserId())->Value, R"({"n":1})");
    EXPECT_EQ(server->ReadStorage("Things", "mine", other->UserId())->Value, R"({"n":2})");

    EXPECT_EQ(ApiStatus(client->DeleteStorageObjectsAsync(
                  other, {{"Things", "mine", owner->UserId(), ""}})),
              403);
    EXPECT_EQ(ApiStatus(client->WriteStorageObjectsAsync(
                  owner, {Object("locked", ReadPermission::PublicRead)})),
              403)
        << "an object the server wrote without write permission stays the server's";
    // A delete without a user id means the caller's own object, so this refusal comes from the
    // write permission and not from ownership.
    EXPECT_EQ(ApiStatus(client->DeleteStorageObjectsAsync(owner, {{"Things", "locked", "", ""}})),
              403);
    // A 403 alone would not prove that nothing happened, so the stored objects are checked after
    // the refusals.
    EXPECT_TRUE(server->ReadStorage("Things", "mine", owner->UserId()).has_value());
    EXPECT_EQ(server->ReadStorage("Things", "locked", owner->UserId())->Value,
              R"({"server":true})");

    // The owner can delete the very object the other user was refused, which shows that the
    // earlier 403 depended on the caller.
    Run(client->DeleteStorageObjectsAsync(owner, {{"Things", "mine", "", ""}}));
    EXPECT_FALSE(server->ReadStorage("Things", "mine", owner->UserId()).has_value());
}

TEST_F(StorageTest, WritesAreCheckedWholeBeforeAnyIsMade) {
    const auto acks =
        Run(client->WriteStorageObjectsAsync(owner, {Object("a", ReadPermission::OwnerRead)}));
    ASSERT_EQ(acks.size(), 1u);
    // Kept for the last write of the test. It still matches there only because none of the refused
    // batches changes "a".
    const std::string version = acks[0].Version;
    EXPECT_EQ(acks[0].UserId, owner->UserId());

    struct Case {
        const char* name;
        WriteStorageObject bad;
        int status;
    };
    WriteStorageObject staleVersion = Object("a", ReadPermission::OwnerRead);
    staleVersion.Version = "stale";
    WriteStorageObject onlyIfNew = Object("a", ReadPermission::OwnerRead);
    // The star asks for a write only if the object does not exist yet. Since "a" was written
    // above, this must conflict.
    onlyIfNew.Version = "*";
    // The cast makes a value outside the enumeration, to show that the server checks the range
    // itself.
    WriteStorageObject badPermission = Object("c", static_cast<ReadPermission>(3));
    const Case cases[] = {
        {"stale version", staleVersion, 409},
        {"only if new, but it exists", onlyIfNew, 409},
        {"value not an object",
         Object("c", ReadPermission::OwnerRead, WritePermission::OwnerWrite, "[1]"), 400},
        {"read permission out of range", badPermission, 400},
        {"empty key", Object("", ReadPermission::OwnerRead), 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The valid "b" stands before the bad object in the batch. If the server stored each
        // object as it checked it, "b" would already exist when the second one failed.
        EXPECT_EQ(ApiStatus(client->WriteStorageObjectsAsync(
                      owner, {Object("b", ReadPermission::OwnerRead), c.bad})),
                  c.status);
        EXPECT_FALSE(server->ReadStorage("Things", "b", owner->UserId()).has_value());
    }
    WriteStorageObject matching =
        Object("a", ReadPermission::OwnerRead, WritePermission::OwnerWrite, R"({"n":9})");
    matching.Version = version;
    // With the version from the first acknowledgement the write is accepted, so the 409 answers
    // above were about the version and not about overwriting as such.
    Run(client->WriteStorageObjectsAsync(owner, {matching}));
    EXPECT_EQ(server->ReadStorage("Things", "a", owner->UserId())->Value, R"({"n":9})");
}

TEST_F(StorageTest, ListingPagesFollowTheCursorToTheEnd) {
    // Counting from 1000 gives all keys the same width, so their order as text is also their order
    // as numbers, from item-1000 to item-1249. Public read permission lets an ordinary user list
    // what the system user owns.
    for (int i = 0; i < 250; ++i)
        server->WriteStorage(
            kSystemUserId,
            WriteStorageObject{"Catalogue", "item-" + std::to_string(1000 + i),
                               R"({"i":)" + std::to_string(i) + "}", "", ReadPermission::PublicRead,
                               WritePermission::NoWrite});
    std::vector<std::size_t> pages;
    std::string cursor;
    std::vector<std::string> keys;
    // The first request has an empty cursor, and an empty cursor in the answer marks the last
    // page. With 100 per page, 250 objects give pages of 100, 100 and 50.
    do {
        auto page =
            Run(client->ListStorageObjectsAsync(owner, "Catalogue", kSystemUserId, 100, cursor));
        pages.push_back(page.Objects.size());
        for (const auto& object : page.Objects)
            keys.push_back(object.Key);
        cursor = page.Cursor;
    } while (!cursor.empty());
    EXPECT_EQ(pages, (std::vector<std::size_t>{100, 100, 50}));
    EXPECT_EQ(keys.front(), "item-1000");
    EXPECT_EQ(keys.back(), "item-1249");

    // The loop above shows that 100 is accepted, so 101 lies just past the page limit. It is
    // refused rather than cut down to 100.
    EXPECT_EQ(ApiStatus(client->ListStorageObjectsAsync(owner, "Catalogue", kSystemUserId, 101)),
              400);
    // A cursor the server did not issue is an error; starting again from the first page would hide
    // the mistake from the caller.
    EXPECT_EQ(
        ApiStatus(client->ListStorageObjectsAsync(owner, "Catalogue", kSystemUserId, 10, "bogus")),
        400);
}

}  // namespace
}  // namespace gorvane::gameserver::testing
