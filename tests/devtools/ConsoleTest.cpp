// The developer console's logic without a device: tokenising, the registry, running lines,
// typed arguments, the histories and the frame hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"
#include "devtools/CommandConsole.h"

namespace {

namespace Console = orv::CommandConsole;
using orv::commands::Args;
using Strings = std::vector<std::string>;

// What the recording handlers saw, in call order.
std::vector<std::string> calls;

// Builds "A" followed by "|" and each argument, so an empty argument shows up as "||". For
// example, arguments {"x", "", "y"} give "A|x||y", the trace checked after the two-space line
// below.
void RecordA(Strings& args) {
    std::string call = "A";
    for (const auto& a : args) call += "|" + a;
    calls.push_back(call);
}
// Ignores its arguments, so a call to it only shows whether it ran and in what order.
void RecordB(Strings&) { calls.push_back("B"); }

// Works on a copy of the error history and returns its newest entry, or an empty string when
// nothing has been recorded.
std::string LastError() {
    const auto history = orv::Debug::CopyErrorHistory();
    return history.Count() ? history.At(history.Count() - 1) : std::string();
}
// Tests read this before and after a call to show that the call printed nothing.
size_t ErrorCount() { return orv::Debug::CopyErrorHistory().Count(); }

class ConsoleTest : public ::testing::Test {
protected:
    // The log, the console's registry and the call list are all shared statics, so each test
    // empties them first to keep results from leaking between tests.
    void SetUp() override {
        Orv::RegisterMainThread();  // prints reach the console history only from the main thread
        orv::ResetLogForTests();
        Console::ResetForTests();
        calls.clear();
    }
    // Resetting the runtime to its defaults removes the key and text callbacks that the frame test
    // installs.
    void TearDown() override {
        Console::ResetForTests();
        Console::runtime = {};
    }
};

// Splitting happens at each single space, so two spaces leave an empty token between them and a
// leading space leaves an empty first token. One trailing space adds no token, but two trailing
// spaces add one empty token. An empty string gives no tokens, while a lone space gives one empty
// token.
TEST_F(ConsoleTest, TokenizesAtEverySpace) {
    const struct {
        const char* text;
        Strings tokens;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a b", {"a", "b"}},
        {"a  b", {"a", "", "b"}},
        {" a", {"", "a"}},
        {"a ", {"a"}},
        {"a b  ", {"a", "b", ""}},
        {" ", {""}},
        {"tp 1 2 3", {"tp", "1", "2", "3"}},
    };
    // On failure the input is printed in quotes so that differences in spacing are visible.
    for (const auto& c : cases) EXPECT_EQ(Console::Tokenize(c.text), c.tokens) << '"' << c.text << '"';
}

// A later command with a name already taken in the same context is ignored, a spec with no name
// registers nothing, and the same name in another context is a separate entry.
TEST_F(ConsoleTest, RegistrationKeepsTheFirstAndCutsArgumentNames) {
    Console::AddCommand("cmd <first> [second] x", RecordA, "");
    Console::AddCommand("cmd <other>", RecordB, "");
    Console::AddCommand("", RecordB, "");  // no name: nothing
    Console::AddCommand("cmd", RecordB, "ctx");

    const auto& global = Console::Commands().at("");
    ASSERT_EQ(global.size(), 1u);
    const Console::Command& cmd = global.at("cmd");
    // The words after the name are the arguments. "<first> [second] x" gives three names, with the
    // brackets cut off, and the bare word "x" gets an empty name.
    EXPECT_EQ(cmd.argumentCount, 3);
    EXPECT_EQ(cmd.argumentNames, (Strings{"first", "second", ""}));
    // The first registration (RecordA) wins. A handler receives only the words typed, so "cmd 1"
    // passes one argument even though three are declared.
    Console::Execute("cmd 1");
    EXPECT_EQ(calls, (Strings{"A|1"}));
    // The registration under "ctx" keeps its own zero-argument entry, separate from the global
    // "cmd".
    EXPECT_EQ(Console::Commands().at("ctx").at("cmd").argumentCount, 0);
}

TEST_F(ConsoleTest, RunsLinesInTheCurrentContext) {
    Console::AddCommand("help", RecordA, "");
    Console::AddCommand("run <a> <b>", RecordA, "");
    Console::AddCommand("local", RecordB, "ctx");
    Console::AddCommand("help", RecordB, "ctx");

    Console::Execute("run x  y");  // two spaces: an empty middle argument
    // With no words after the name the handler still runs, with empty arguments, because Execute
    // does not enforce the declared count.
    Console::Execute("run");
    EXPECT_EQ(calls, (Strings{"A|x||y", "A"}));

    calls.clear();
    // Inside a context, lookup uses that context's commands. A bare "help" is the exception and
    // reaches the global command.
    Console::SetCurrentContext("ctx");
    Console::Execute("help");     // a bare help: the global command
    Console::Execute("help x");   // with words: the context's own
    Console::Execute("local");
    EXPECT_EQ(calls, (Strings{"A", "B", "B"}));

    // The count taken here lets the second "exit" be shown to print no error.
    const size_t errors = ErrorCount();
    // "exit" returns the console to the global context "".
    Console::Execute("exit");
    EXPECT_EQ(Console::CurrentContext(), "");
    Console::Execute("exit");  // already global: nothing printed
    EXPECT_EQ(ErrorCount(), errors);
}

// Each error names the first token, so a line with a leading space names an empty command. When
// the current context has no commands at all, that is reported instead of the missing command.
TEST_F(ConsoleTest, ReportsMissingContextsAndCommands) {
    Console::AddCommand("known", RecordA, "");
    const struct {
        const char* context;
        const char* line;
        const char* error;
    } cases[] = {
        {"", "unknown 1", "Command 'unknown' not found."},
        {"", " known", "Command '' not found."},
        {"nowhere", "known", "no commands found in context: 'nowhere'. type 'exit' to leave the current context."},
    };
    for (const auto& c : cases) {
        Console::SetCurrentContext(c.context);
        Console::Execute(c.line);
        EXPECT_EQ(LastError(), c.error) << c.line;
    }
    // None of the failing lines reached a handler.
    EXPECT_TRUE(calls.empty());

    // An empty line runs nothing and prints nothing.
    Console::SetCurrentContext("");
    const size_t errors = ErrorCount();
    Console::Execute("");
    EXPECT_EQ(ErrorCount(), errors);
}

// The check passes when the list holds the required count; otherwise it returns false and logs the
// expected count.
TEST_F(ConsoleTest, RequireArgsCountsAndComplains) {
    EXPECT_TRUE(Console::RequireArgs({"a"}, 1));
    EXPECT_TRUE(Console::RequireArgs({}, 0));
    EXPECT_FALSE(Console::RequireArgs({"a"}, 2));
    EXPECT_EQ(LastError(), "Not enough arguments, 2 expected.");
}

// Reading uses the leading value of the text. "12abc" gives 12, "1.5x" gives 1.5 as a float or
// double but 1 as an int, and " 7" gives 7 despite its leading space.
TEST_F(ConsoleTest, TypedArgumentsReadTheLeadingValueOrFallBack) {
    const Strings args = {"12abc", "1.5x", "-1", "99999999999", "on", "1", "", "1e999", " 7"};
    const size_t errors = ErrorCount();
    EXPECT_EQ(Args::Get<int>(args, 0, -3), 12);
    EXPECT_EQ(Args::Get<int64_t>(args, 3, 0), 99999999999);
    EXPECT_FLOAT_EQ(Args::Get<float>(args, 1, 0.f), 1.5f);
    EXPECT_DOUBLE_EQ(Args::Get<double>(args, 1, 0.0), 1.5);
    EXPECT_EQ(Args::Get<int>(args, 1, 0), 1);
    // The text "1" reads as true.
    EXPECT_EQ(Args::Get<bool>(args, 5, false), true);
    EXPECT_EQ(Args::Get<unsigned int>(args, 8, 0u), 7u);
    // An index past the end returns the fallback without logging anything.
    EXPECT_EQ(Args::Get<int>(args, 200, 42), 42);  // missing: no message
    EXPECT_EQ(ErrorCount(), errors);

    // Each lambda reports whether the fallback came back; every refusal logs the text and the
    // type's name, and int64_t is reported as "long".
    const struct {
        const char* what;
        std::function<bool()> fellBack;
        const char* error;
    } refused[] = {
        {"unsigned -1", [&] { return Args::Get<unsigned int>(args, 2, 5u) == 5u; },
         "parameter '-1' not recognized as a valid unsigned int."},
        {"int out of range", [&] { return Args::Get<int>(args, 3, 5) == 5; },
         "parameter '99999999999' not recognized as a valid int."},
        {"bool word", [&] { return Args::Get<bool>(args, 4, true) == true; },
         "parameter 'on' not recognized as a valid bool."},
        {"long word", [&] { return Args::Get<int64_t>(args, 4, 5) == 5; },
         "parameter 'on' not recognized as a valid long."},
        {"empty float", [&] { return Args::Get<float>(args, 6, 2.f) == 2.f; },
         "parameter '' not recognized as a valid float."},
        {"double overflow", [&] { return Args::Get<double>(args, 7, 3.0) == 3.0; },
         "parameter '1e999' not recognized as a valid double."},
    };
    for (const auto& c : refused) {
        EXPECT_TRUE(c.fellBack()) << c.what;
        EXPECT_EQ(LastError(), c.error) << c.what;
    }
}

TEST_F(ConsoleTest, PrintHistoryKeepsTheNewest128Lines) {
    auto& printed = Console::PrintHistory();
    for (int i = 1; i <= 129; ++i) Log("line " + std::to_string(i));
    ASSERT_EQ(printed.Count(), 128u);
    EXPECT_EQ(printed.At(0), "line 2");
    EXPECT_EQ(printed.At(127), "line 129");
    EXPECT_EQ(printed.At(126), "line 128");
    EXPECT_TRUE(Console::IsLogDirty());
}

// Submitting echoes "> " plus the line into the print history, runs the line, records it in the
// command history, clears the input and resets browsing to -1. An empty line is echoed as "> " and
// recorded but runs nothing.
TEST_F(ConsoleTest, EnterEchoesRunsAndRecordsTheLine) {
    Console::AddCommand("say <x>", RecordA, "");
    Console::InputLine() = "say hi";
    Console::SubmitInputLine();
    Console::SubmitInputLine();  // an empty line is still echoed and recorded
    EXPECT_EQ(calls, (Strings{"A|hi"}));
    EXPECT_EQ(Console::InputLine(), "");
    auto& printed = Console::PrintHistory();
    EXPECT_EQ(printed.At(printed.Count() - 2), "> say hi");
    EXPECT_EQ(printed.At(printed.Count() - 1), "> ");
    EXPECT_EQ(Console::CommandHistory().Count(), 2u);
    EXPECT_EQ(Console::HistoryIndex(), -1);
}

// Submitting while browsing resets the index to -1, so the next "up" recalls the line just
// submitted rather than continuing from the old position.
TEST_F(ConsoleTest, EnterEndsHistoryBrowsing) {
    for (const char* line : {"a", "b"}) {
        Console::InputLine() = line;
        Console::SubmitInputLine();
    }
    Console::BrowseHistory(true, false);
    ASSERT_EQ(Console::InputLine(), "b");
    Console::InputLine() = "b2";  // the recalled line edited
    Console::SubmitInputLine();
    EXPECT_EQ(Console::HistoryIndex(), -1);
    Console::BrowseHistory(true, false);
    EXPECT_EQ(Console::InputLine(), "b2") << "up starts again from the newest line";
}

// "Up" from -1 loads the newest line and then older ones, stopping at the oldest. "Down" moves
// toward newer lines, and moving past the newest empties the input and sets the index to -1. With
// nothing recorded, both directions leave the input untouched.
TEST_F(ConsoleTest, HistoryBrowsesFromNewestToOldestAndBack) {
    Console::InputLine() = "typed";
    Console::BrowseHistory(true, false);  // nothing recorded: unchanged
    Console::BrowseHistory(false, true);
    EXPECT_EQ(Console::InputLine(), "typed");

    for (const char* line : {"a", "b", "c"}) {
        Console::InputLine() = line;
        Console::SubmitInputLine();
    }
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        Console::BrowseHistory(true, false);
        seen.push_back(Console::InputLine());
    }
    EXPECT_EQ(seen, (Strings{"c", "b", "a", "a"}));

    Console::BrowseHistory(false, true);
    Console::BrowseHistory(false, true);
    EXPECT_EQ(Console::InputLine(), "c");
    Console::BrowseHistory(false, true);
    EXPECT_EQ(Console::InputLine(), "");
    EXPECT_EQ(Console::HistoryIndex(), -1);
    Console::BrowseHistory(true, true);  // both: cancel out, the line is reloaded
    EXPECT_EQ(Console::InputLine(), "");
}

// A hook state that counts its destructions.
struct Counted {
    // Points at a counter owned by the test, so each destruction can be counted after the hook is
    // gone.
    int* destroyed;
    ~Counted() { ++*destroyed; }
};

// A new name returns a non-null hook and a taken name returns nullptr. The state passed with a
// refused hook is destroyed at once, and removing a hook (one at a time or all together) destroys
// its state.
TEST_F(ConsoleTest, HooksAreUniqueByNameAndOwnTheirState) {
    int destroyed = 0;
    int runs = 0;
    auto body = [&](void* state) {
        EXPECT_NE(state, nullptr);
        ++runs;
        return 0;
    };
    ASSERT_NE(Console::AddFrameHook("h", body, orv::sptr<void*>(new Counted{&destroyed})), nullptr);
    EXPECT_EQ(Console::AddFrameHook("h", [](void*) { return 1; }, orv::sptr<void*>(new Counted{&destroyed})),
              nullptr);
    EXPECT_EQ(destroyed, 1);  // the refused state is dropped at once
    Console::RunFrameHooks();
    EXPECT_EQ(runs, 1);  // the first body still runs
    Console::RemoveFrameHook("h");
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(Console::FindFrameHook("h"), nullptr);
    Console::RemoveFrameHook("h");  // absent: nothing

    Console::AddFrameHook("kept", body, orv::sptr<void*>(new Counted{&destroyed}));
    Console::RemoveAllFrameHooks();  // what shutdown does
    EXPECT_EQ(destroyed, 3);
}

// One pass runs the hooks in the order they were added. Removing a later hook during a pass stops
// it from running in that pass, while a hook added during a pass first runs on the next pass. A
// hook that removes itself finishes its run, and its state is destroyed only after it returns.
TEST_F(ConsoleTest, HooksChangingTheListRunOnceFromASnapshot) {
    std::vector<std::string> ran;
    int selfDestroyed = 0;
    Console::AddFrameHook("self", [&](void* state) {
        ran.push_back("self");
        Console::RemoveFrameHook("self");
        // The state outlives the body's run even though the hook is gone.
        EXPECT_EQ(selfDestroyed, 0);
        EXPECT_NE(state, nullptr);
        return 0;
    }, orv::sptr<void*>(new Counted{&selfDestroyed}));
    Console::AddFrameHook("adder", [&](void*) {
        ran.push_back("adder");
        Console::AddFrameHook("added", [&](void*) { ran.push_back("added"); return 0; });
        Console::RemoveFrameHook("victim");
        return 0;
    });
    Console::AddFrameHook("victim", [&](void*) { ran.push_back("victim"); return 0; });

    Console::RunFrameHooks();
    EXPECT_EQ(ran, (Strings{"self", "adder"}));
    EXPECT_EQ(selfDestroyed, 1);
    ran.clear();
    Console::RunFrameHooks();
    EXPECT_EQ(ran, (Strings{"adder", "added"}));
    // On the second pass, "adder" tries to add "added" again and is refused as a duplicate, and
    // its removal of "victim" finds nothing, so two hooks remain.
    EXPECT_EQ(Console::FrameHookCount(), 2u);
}

// The keys pressed and the text typed in the scripted frame.
std::vector<int> pressedKeys;
// Read by the stubbed text callback during the next Update.
std::string typedText;

// Each Update toggles the console on its key, takes typed text only while the console is open,
// submits on Enter, browses on Up, and runs the hooks on every frame.
TEST_F(ConsoleTest, FrameStepTogglesTypesRunsAndAlwaysRunsHooks) {
    // Reports a key as down when it is in the scripted list; the second parameter is ignored.
    Console::runtime.keyDownRaw = [](int key, int) {
        return std::find(pressedKeys.begin(), pressedKeys.end(), key) != pressedKeys.end();
    };
    Console::runtime.applyTypedTextRaw = [](std::string& text, int) { text += typedText; };
    Console::AddCommand("say <x>", RecordA, "");
    int hookRuns = 0;
    Console::AddFrameHook("count", [&](void*) { return ++hookRuns; });
    // One scripted frame: set the keys and the text, then run exactly one Update.
    const auto frame = [](std::vector<int> keys, std::string typed) {
        pressedKeys = std::move(keys);
        typedText = std::move(typed);
        Console::Update();
    };

    frame({}, "x");  // closed: typing goes nowhere
    EXPECT_FALSE(Console::IsOpen());
    frame({Console::kToggleKey}, "");
    EXPECT_TRUE(Console::IsOpen());
    frame({}, "say hi");
    EXPECT_EQ(Console::InputLine(), "say hi");
    frame({Console::kEnterKey}, "");
    EXPECT_EQ(calls, (Strings{"A|hi"}));
    EXPECT_EQ(Console::InputLine(), "");
    frame({Console::kUpKey}, "");
    EXPECT_EQ(Console::InputLine(), "say hi");
    frame({Console::kToggleKey}, "");
    EXPECT_FALSE(Console::IsOpen());

    // Once disabled, the toggle key no longer opens the console, but the hooks still run.
    Console::Disable();
    frame({Console::kToggleKey}, "");
    EXPECT_FALSE(Console::IsOpen());
    // There were seven frames and the hook ran once in each, whether the console was open, closed
    // or disabled.
    EXPECT_EQ(hookRuns, 7);
}

}  // namespace
