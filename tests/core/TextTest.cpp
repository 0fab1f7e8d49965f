// Text helpers, colour tags, object tags, the ring buffer and the engine-state helpers.
#include <gtest/gtest.h>

#include <thread>

#include "core/EngineState.h"
#include "core/Log.h"
#include "core/RingBuffer.h"
#include "core/StringUtil.h"
#include "core/Tags.h"

namespace su = orv::StringUtil;

namespace {

// Trim strips spaces, tabs, carriage returns, newlines, form feeds and vertical tabs from both
// ends only. Inner spaces stay, and input made only of these characters gives the empty string.
TEST(StringUtil, Trim) {
    EXPECT_EQ(su::Trim("\t a b \r\n"), "a b");
    EXPECT_EQ(su::Trim(" \f\v "), "");
    EXPECT_EQ(su::Trim(""), "");
    EXPECT_EQ(su::Trim("x"), "x");
}

// The cases show what ParseBool accepts: "1", "on" in any case, and any non-empty prefix of "true"
// or "yes" in any case. A longer word ("yess"), a leading space or the empty string give false.
// ToLower maps ASCII letters only, so the two bytes of the non-ASCII letter pass through
// unchanged.
TEST(StringUtil, ParseBoolAndToLower) {
    for (const char* yes : {"1", "on", "ON", "true", "t", "tr", "Tru", "y", "ye", "YES"})
        EXPECT_TRUE(su::ParseBool(yes)) << yes;
    for (const char* no : {"yess", "no", "2", "0", "false", "off", "", " yes"}) EXPECT_FALSE(su::ParseBool(no)) << no;
    EXPECT_EQ(su::ToLower("AbC\xc3\x84Z"), "abc\xc3\x84z") << "bytes from 0x80 up stay as they are";
}

// The third argument turns on case-insensitive matching. "PNG" matches "png" only when it is true,
// while an exact-case match succeeds either way.
TEST(StringUtil, IsInList) {
    const std::vector<std::string> list = {"jpg", "png"};
    EXPECT_FALSE(su::IsInList("PNG", list, false));
    EXPECT_TRUE(su::IsInList("PNG", list, true));
    EXPECT_TRUE(su::IsInList("jpg", list, false));
    EXPECT_FALSE(su::IsInList("gif", list, true));
}

// A unit is chosen once the count reaches that unit's threshold, so 10000 with a kb threshold of
// 10000 is already "10.00kb". Each unit divides by a power of 1000, and the result is cut to two
// decimals: 123456 / 1000 = 123.456 prints as 123.45, not 123.46.
TEST(StringUtil, FormatBytesCutsWithoutRounding) {
    struct Case {
        uint64_t bytes;
        const char* expected;
    } cases[] = {
        {123456, "123.45kb"}, {512, "512.00b"},          {0, "0.00b"},
        {9999, "9999.00b"},   {10000, "10.00kb"},        {10000000, "10.00mb"},
        {12345678, "12.34mb"}, {10000000000ull, "10.00gb"},
    };
    // In the last case the mb threshold (1000) is tested before the kb threshold (100000). 5000
    // therefore becomes 5000 / 1000000 = 0.005, cut to "0.00mb".
    for (const Case& c : cases)
        EXPECT_EQ(su::FormatBytes(c.bytes, 10000, 10000000, 10000000000ull), c.expected) << c.bytes;
    // kbFrom above mbFrom: the mb test comes first.
    EXPECT_EQ(su::FormatBytes(5000, 100000, 1000, 1000000000), "0.00mb");
}

// StrEqual compares byte by byte and case-sensitively, stopping at the first terminating zero. Two
// null pointers count as equal, but null never equals a string, not even the empty one.
TEST(StringUtil, StrEqualComparesUpToTheTerminatingZero) {
    const char tail[] = "tint\0more";  // the bytes after the zero are not part of the string
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"tint", "tint", true}, {"", "", true},          {"tint", "tin", false}, {"tin", "tint", false},
        {"Tint", "tint", false}, {"", "x", false},       {tail, "tint", true},   {tail, "tintmore", false},
        {nullptr, nullptr, true}, {nullptr, "", false}, {"", nullptr, false},
    };
    // Null pointers are printed as "(null)" because streaming a null char pointer into an ostream
    // is undefined behaviour.
    for (const auto& c : cases)
        EXPECT_EQ(orv::StrEqual(c.a, c.b), c.equal)
            << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
}

// The integer overload divides each component by 255, so 128 gives 0.501961. The float and Color
// forms print their values as given. Every component is written with six decimals.
TEST(StringUtil, ColorTags) {
    EXPECT_EQ(su::ColorTag(255, 128, 0, 255), "<c(1.000000, 0.501961, 0.000000, 1.000000)>");
    EXPECT_EQ(su::ColorTag(0.5f, 1.0f, 0.25f, 0.8f), "<c(0.500000, 1.000000, 0.250000, 0.800000)>");
    EXPECT_EQ(su::ColorTag(orv::Color(2.0f, -1.0f, 0.0f, 1.0f)), "<c(2.000000, -1.000000, 0.000000, 1.000000)>")
        << "no clamping";
}

// Pushing 129 items into 128 slots drops the oldest one, "1". Index 0 is then the oldest item kept
// ("2") and index 127 the newest.
TEST(RingBuffer, WrapsAndKeepsNewest) {
    orv::RingBuffer<std::string> ring(128);
    for (int i = 1; i <= 129; ++i) ring.Push(std::to_string(i));
    EXPECT_EQ(ring.Count(), 128u);
    EXPECT_EQ(ring.At(0), "2");
    EXPECT_EQ(ring.At(127), "129");

    // With 3 items in 10 slots the count is 3, not the capacity, so At(3) wraps to index 0.
    orv::RingBuffer<int> small(10);
    for (int i = 0; i < 3; ++i) small.Push(i);
    EXPECT_EQ(small.At(0), 0);
    EXPECT_EQ(small.At(2), 2);
    EXPECT_EQ(small.At(3), 0) << "indices wrap modulo the count";
}

// At on an empty ring throws an exception with the message "Index out of range.". Constructing a
// ring with capacity zero throws std::invalid_argument.
TEST(RingBuffer, EmptyAndZeroCapacity) {
    orv::RingBuffer<int> ring(4);
    try {
        ring.At(0);
        FAIL() << "At on an empty ring must throw";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Index out of range.");
    }
    EXPECT_THROW(orv::RingBuffer<int>(0), std::invalid_argument);
}

// Tag ids are handed out in order of first registration from a registry shared by all lists.
// "player" therefore gets 0 in both a and b, adding it twice keeps one entry, and "enemy" gets 1.
// The expectations rely on no tag being registered earlier in the process.
TEST(Tags, RegistryAndLists) {
    Orv::RegisterMainThread();
    std::vector<int> a, b;
    orv::Tags::Add(a, "player");
    orv::Tags::Add(a, "player");
    orv::Tags::Add(b, "player");
    EXPECT_EQ(a, std::vector<int>{0});
    EXPECT_EQ(b, std::vector<int>{0});
    orv::Tags::Add(a, "enemy");
    EXPECT_EQ(orv::Tags::GetID("enemy"), 1);
    EXPECT_EQ(orv::Tags::GetName(1), "enemy");
    EXPECT_TRUE(orv::Tags::Has(a, "enemy"));
    EXPECT_FALSE(orv::Tags::Has(b, "enemy"));

    // Removing a name that was never registered leaves the list as it is and does not register the
    // name, so its id stays -1.
    orv::Tags::Remove(a, "never registered");
    EXPECT_EQ(orv::Tags::GetID("never registered"), -1);
    EXPECT_EQ(a.size(), 2u);
    orv::Tags::Remove(a, "player");
    EXPECT_EQ(a, std::vector<int>{1});

    // The integer overload of Has looks for the raw id, even one (5) that no name was ever
    // registered under.
    std::vector<int> raw = {5};
    EXPECT_TRUE(orv::Tags::Has(raw, 5)) << "ids are tested as numbers";

    // For -1 and the unused id 2, GetName returns an empty string and prints an out-of-range
    // message. That message is the newest line of the console history.
    for (int id : {-1, 2}) {
        EXPECT_EQ(orv::Tags::GetName(id), "");
        auto& h = orv::CommandConsole::PrintHistory();
        EXPECT_NE(h.At(h.Count() - 1).find("tag #" + std::to_string(id) + " is out of range."), std::string::npos);
    }
}

// FloatToString cuts instead of rounding: 2.999 with one decimal gives "2.9", and -1.25 gives
// "-1.2", cut toward zero. Zero decimals print no point. Asking for 9 decimals still gives six.
TEST(EngineState, FloatToString) {
    EXPECT_EQ(Orv::FloatToString(3.14159f, 2), "3.14");
    EXPECT_EQ(Orv::FloatToString(2.999f, 1), "2.9");
    EXPECT_EQ(Orv::FloatToString(5.0f, 0), "5");
    EXPECT_EQ(Orv::FloatToString(-1.25f, 1), "-1.2");
    EXPECT_EQ(Orv::FloatToString(1.5f, 9), "1.500000");
}

// The state is reset at the start and at the end so the lighting flags do not leak into other
// tests. With lighting unavailable, enabling it leaves it off and prints the disabled message as
// the newest history line.
TEST(EngineState, LightingUnavailableRefusesToEnable) {
    Orv::ResetEngineStateForTests();
    Orv::RegisterMainThread();
    Orv::lightingAvailable = false;
    Orv::SetLightingEnabled(false);
    EXPECT_FALSE(Orv::GetLightingEnabled());
    Orv::SetLightingEnabled(true);
    EXPECT_FALSE(Orv::GetLightingEnabled());
    auto& h = orv::CommandConsole::PrintHistory();
    EXPECT_NE(h.At(h.Count() - 1).find("Lighting engine is disabled in this OrvEngine instance."), std::string::npos);
    Orv::ResetEngineStateForTests();
}

// Until RegisterMainThread runs, every thread passes AssertMainThread. After it runs, the engine
// is no longer pre-init, the registering thread passes, and any other thread gets a runtime_error
// that quotes the context string.
TEST(EngineState, AssertMainThread) {
    Orv::ResetEngineStateForTests();
    // Before registration every thread passes.
    std::thread([] { Orv::AssertMainThread("early"); }).join();
    Orv::RegisterMainThread();
    EXPECT_FALSE(orv::EngineStatus::IsPreInit());
    Orv::AssertMainThread("main");
    // The worker thread writes message by reference, and join() comes before the read, so the
    // write is visible when the test compares it.
    std::string message;
    std::thread([&] {
        try {
            Orv::AssertMainThread("Graphics::CreateBuffer()");
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
    }).join();
    EXPECT_EQ(message, "Thread Unsafe function called on secondary thread. context: 'Graphics::CreateBuffer()'");
    Orv::ResetEngineStateForTests();
}

// After a reset the data folder is "./" and no quit is pending. Quit only raises the flag.
TEST(EngineState, QuitAndDataFolder) {
    Orv::ResetEngineStateForTests();
    EXPECT_EQ(Orv::GetDataFolder(), "./");
    EXPECT_FALSE(Orv::quitRequested);
    Orv::Quit();
    EXPECT_TRUE(Orv::quitRequested);
    Orv::ResetEngineStateForTests();
}

}  // namespace
