// The stream reader's pack-entry mode over a real pack: Resources::Init installs the lookup, a
// reader sees exactly its entry's bytes, and what the pack does not hold as a file opens nothing.
#include <string>
#include <vector>

#include "PackTestSupport.h"
#include "core/StreamReader.h"
#include "resources/GrovPack.h"
#include "resources/Resources.h"

namespace orv::test {
namespace {

class PackStreamTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        PutFile("packed/a/first.bin", "AAAAAAAA");
        PutFile("packed/a/second.bin", "0123456789");
        PutFile("packed/b/third.bin", "ZZZZ");
        ASSERT_TRUE(GrovPack::PackFolder("packed", "resources.grov"));
        Resources::Init(false);
    }
    void TearDown() override { Resources::Shutdown(); }

    static std::string ReadAll(StreamReader& reader, uint64_t count) {
        std::string bytes(count, '\0');
        bytes.resize(reader.read(bytes.data(), count));
        return bytes;
    }

    TempFolder temp_{true};  // the working folder during the test
};

TEST_F(PackStreamTest, ReaderSeesOnlyItsEntry) {
    StreamReader reader("a/second.bin", std::ios::binary, true);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_TRUE(reader.IsFromPack());
    EXPECT_EQ(reader.size(), 10u);
    EXPECT_EQ(reader.tell(), 0u);
    EXPECT_EQ(ReadAll(reader, 4), "0123");

    // Past the entry's end lie the next entry's bytes: they stay out of reach.
    reader.seek(8);
    EXPECT_EQ(ReadAll(reader, 100), "89");
    EXPECT_EQ(reader.tell(), 10u);
    reader.seek(0);
    EXPECT_EQ(ReadAll(reader, 10), "0123456789");
}

TEST_F(PackStreamTest, WhatThePackDoesNotHoldAsAFileOpensNothing) {
    for (const char* name : {"a/none.bin", "a", "../outside.bin"}) {
        SCOPED_TRACE(name);
        StreamReader reader(name, std::ios::binary, true);
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_EQ(LoggedErrors().back(), std::string("Could not open file: '") + name + "'.");
    }
    Resources::Shutdown();
    StreamReader afterShutdown("a/second.bin", std::ios::binary, true);
    EXPECT_FALSE(afterShutdown.IsOpen());
}

}  // namespace
}  // namespace orv::test
