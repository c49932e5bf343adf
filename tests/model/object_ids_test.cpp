#include "model/guid.h"
#include "model/legacy_hash.h"
#include "model/object.h"
#include "tests/model/test_objects.h"

#include <gtest/gtest.h>

#include <deque>

using Application::Object;
using vyr::test::BranchObject;
using vyr::test::LeafObject;

namespace {

Application::uuid withByte(Application::uuid id, int index, unsigned char value)
{
    id.data[index] = value;
    return id;
}

} // namespace

TEST(ObjectIds, IdFromNameMatchesKnownVectors)
{
    const auto empty = Object::genIdFromName("");
    EXPECT_EQ(empty.data[0], 0x17);
    EXPECT_EQ(empty.data[1], 0x27);
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(empty.data[i], 0) << i;
    EXPECT_EQ(qv::guid::toString(Object::genIdFromName("abc")), "cb4be1c5040000000000000000000000");
}

TEST(ObjectIds, IdFromNameBumpsPastTakenIds)
{
    const auto base = Object::genIdFromName("bump me");
    {
        LeafObject first(base, "first", nullptr);
        EXPECT_EQ(Object::genIdFromName("bump me"), withByte(base, 8, 1));
    }

    // With byte 8 = 0 .. 255 all taken, byte 9 counts on with byte 8 left at 255.
    std::deque<LeafObject> taken;
    for (int value = 0; value < 256; ++value)
        taken.emplace_back(withByte(base, 8, static_cast<unsigned char>(value)), "taken", nullptr);
    const auto bumped = Object::genIdFromName("bump me");
    EXPECT_EQ(bumped, withByte(withByte(base, 8, 255), 9, 1));
}

TEST(ObjectIds, IdFromUrlIsTheIdOfTheParentsPathAndName)
{
    BranchObject parent(Object::genRandomId(), "Application", nullptr, Application::ObjectType::application);
    EXPECT_EQ(Object::genIdFromUrl(&parent, "Patchbay"), Object::genIdFromName("/Application/Patchbay"));
}

TEST(ObjectIds, LegacyHashMatchesTheLlvmLibraryStringHash)
{
    // Reference values computed with std::hash<std::string> of the LLVM C++ library.
    const std::pair<std::string, std::uint64_t> cases[] = {
        { "", 0x9ae16a3b2f90404fULL },
        { "a", 0x2420662cd003acfaULL },
        { "abc", 0x3a912f483a4ece31ULL },
        { "Master", 0x9566fd0e7ef8b217ULL },
        { "abcd1234", 0xd00957ce25c767faULL },
        { "caf\xc3\xa9 \xe2\x99\xab", 0xf78d5146b1267e66ULL },
        { "/VYR/Patchbay", 0x97e50b101a8f6924ULL },
        { "All MIDI Inputs", 0xb9d79bcec49fd9fcULL },
        { "Scarlett 2i2 USB In", 0x9eee276a28df2753ULL },
        { "0123456789abcdef0123456789abcdef", 0x186c0e3ffd9476f6ULL },
        { "system:playback_1 system:playback_2", 0x69638f52e0415eccULL },
        { "Built-in Output 1 + 2 of the main device, a long name!", 0xe6d2720dbafa1128ULL },
        { std::string(64, 'x'), 0xcf26fd0d81e1048eULL },
        { std::string(65, 'y'), 0x397db415760cf983ULL },
        { "The quick brown fox jumps over the lazy dog, again and again and again, until sixty-five+",
          0x4d6b16673be2f3b4ULL },
        { std::string(128, 'z'), 0xe4228cfabe2bca61ULL },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Utility::legacyStringHash(text), expected) << text.size() << " bytes";
}

TEST(ObjectIds, LegacyIdHoldsTheHashLittleEndian)
{
    const auto id = Object::genOldIdFromName("Master");
    std::uint64_t fromBytes = 0;
    for (int i = 7; i >= 0; --i)
        fromBytes = fromBytes << 8 | id.data[i];
    EXPECT_EQ(fromBytes, 0x9566fd0e7ef8b217ULL);
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(id.data[i], 0);
}

TEST(ObjectIds, TextFormRoundTripsAndRejectsMalformedText)
{
    const auto id = Object::genRandomId();
    EXPECT_EQ(qv::guid::fromString(qv::guid::toString(id)), id);
    EXPECT_EQ(qv::guid::fromString("CB4BE1C5040000000000000000000000"), Object::genIdFromName("abc"));

    const char* malformed[] = {
        "",
        "cb4be1c504",
        "cb4be1c5040000000000000000000000ff",
        "cb4be1c5-0400-0000-0000-000000000000",
        "zb4be1c5040000000000000000000000",
        "cb4be1c504000000000000000000000 ",
    };
    for (const char* text : malformed)
        EXPECT_TRUE(qv::guid::fromString(text).is_nil()) << '"' << text << '"';
}

TEST(ObjectIds, RandomIdsCarryTheVersion4Bits)
{
    for (int i = 0; i < 200; ++i)
    {
        for (const auto& id : { Object::genRandomId(), qv::guid::genRandomId() })
        {
            const auto text = qv::guid::toString(id);
            EXPECT_EQ(text[12], '4') << text;
            EXPECT_NE(std::string("89ab").find(text[16]), std::string::npos) << text;
        }
    }
}

TEST(ObjectIds, NewIdsForASubtreeRegisterEveryObjectAnew)
{
    BranchObject document(Object::genRandomId(), "Song", nullptr, Application::ObjectType::document);
    auto& a = document.leaves.emplace_back(std::make_unique<LeafObject>(Object::genRandomId(), "a", &document.leaves));
    auto& b = document.leaves.emplace_back(std::make_unique<LeafObject>(Object::genRandomId(), "b", &document.leaves));
    const std::vector<std::pair<Object*, Application::uuid>> before = {
        { &document, document.id() }, { &document.leaves, document.leaves.id() }, { &a, a.id() }, { &b, b.id() }
    };

    Application::IdMap renamed;
    {
        std::lock_guard lock(Object::staticMutex_);
        renamed = document.registerNewIdsRec();
    }
    EXPECT_EQ(renamed.size(), 4u);
    for (const auto& [object, oldId] : before)
    {
        EXPECT_EQ(Object::forId(oldId), nullptr);
        ASSERT_EQ(renamed.count(oldId), 1u);
        EXPECT_EQ(renamed[oldId], object->id());
        EXPECT_EQ(Object::forId(object->id()), object);
    }
}
