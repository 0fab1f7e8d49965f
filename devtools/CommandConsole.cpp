// The console's logic apart from the panel: registry, line runner, histories, frame hooks and
// typed arguments.
#include "devtools/CommandConsole.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>

#include "devtools/ConsolePanel.h"

namespace orv::CommandConsole {

namespace {

constexpr const char* kExitLine = "exit";
constexpr const char* kHelpLine = "help";

struct ConsoleState {
    bool enabled = true;
    bool open = false;
    std::string context;
    std::string inputLine;
    RingBuffer<std::string> commandHistory{kHistoryCapacity};
    int historyIndex = -1;
    Registry registry;
    // Shared so the hook loop's snapshot keeps a body (and its state) alive while it runs,
    // even when that body removes its own hook.
    std::vector<std::shared_ptr<FrameHook>> hooks;
};

ConsoleState& State() {
    static ConsoleState state;
    return state;
}

std::vector<std::shared_ptr<FrameHook>>::iterator FindHook(const std::string& name) {
    auto& hooks = State().hooks;
    return std::find_if(hooks.begin(), hooks.end(), [&](const auto& hook) { return hook->name == name; });
}

bool StillInstalled(const FrameHook* hook) {
    const auto& hooks = State().hooks;
    return std::any_of(hooks.begin(), hooks.end(), [&](const auto& h) { return h.get() == hook; });
}

}  // namespace

void Command::FreeArgumentNames() {
    argumentNames.clear();
    argumentNames.shrink_to_fit();
}

std::vector<std::string> Tokenize(const std::string& text) {
    std::vector<std::string> tokens;
    size_t start = 0;
    for (size_t space = text.find(' '); space != std::string::npos; space = text.find(' ', start)) {
        tokens.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    if (start < text.size()) tokens.push_back(text.substr(start));
    return tokens;
}

void RegisterCommand(const std::string& usage, Handler handler, const std::string& context) {
    CommandMap& commands = State().registry[context];
    const std::vector<std::string> tokens = Tokenize(usage);
    if (tokens.empty() || commands.count(tokens[0])) return;
    Command command;
    command.handler = std::move(handler);
    command.argumentCount = static_cast<uint8_t>(tokens.size() - 1);
    for (size_t i = 1; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        // The brackets (or whatever encloses the name) are dropped unchecked.
        command.argumentNames.push_back(token.size() >= 2 ? token.substr(1, token.size() - 2) : std::string());
    }
    commands.emplace(tokens[0], std::move(command));
}

void AddCommand(const std::string& usage, Handler handler, const std::string& context) {
    RegisterCommand(usage, std::move(handler), context);
}

void Execute(const std::string& line) {
    ConsoleState& state = State();
    if (line == kExitLine) {
        state.context.clear();
        return;
    }
    // A bare "help" always finds the global help command, which lists the current context.
    const std::string lookup = line == kHelpLine ? std::string() : state.context;
    std::vector<std::string> tokens = Tokenize(line);
    auto context = state.registry.find(lookup);
    if (context == state.registry.end()) {
        ::LogError("no commands found in context: '" + lookup + "'. type 'exit' to leave the current context.");
        return;
    }
    if (tokens.empty()) return;  // an empty line runs nothing
    auto command = context->second.find(tokens[0]);
    if (command == context->second.end()) {
        ::LogError("Command '" + tokens[0] + "' not found.");
        return;
    }
    if (!command->second.handler) return;
    std::vector<std::string> args(tokens.begin() + 1, tokens.end());
    // A copy: the handler may register commands, which must not pull it from under itself.
    Handler handler = command->second.handler;
    handler(args);
}

bool RequireArgs(const std::vector<std::string>& args, int n) {
    if (static_cast<int64_t>(args.size()) >= n) return true;
    ::LogError("Not enough arguments, " + std::to_string(n) + " expected.");
    return false;
}

const Registry& Commands() { return State().registry; }
const std::string& CurrentContext() { return State().context; }
void SetCurrentContext(const std::string& context) { State().context = context; }

bool IsOpen() { return State().open; }
void Disable() { State().enabled = false; }
bool IsEnabled() { return State().enabled; }

void SetOpenFlag(bool open) { State().open = open; }

void StoreOpenState(bool open) {
    SetOpenFlag(open);
    State().historyIndex = -1;
}

std::string& InputLine() { return State().inputLine; }
RingBuffer<std::string>& CommandHistory() { return State().commandHistory; }
int HistoryIndex() { return State().historyIndex; }

void BrowseHistory(bool up, bool down) {
    ConsoleState& state = State();
    const int count = static_cast<int>(state.commandHistory.Count());
    bool moved = false;
    if (up && state.historyIndex < count - 1) {
        ++state.historyIndex;
        moved = true;
    }
    if (down && state.historyIndex >= 0) {
        --state.historyIndex;
        moved = true;
    }
    if (!moved) return;
    state.inputLine = state.historyIndex < 0
                          ? std::string()
                          : state.commandHistory.At(static_cast<uint32_t>(count - state.historyIndex - 1));
}

void SubmitInputLine() {
    ConsoleState& state = State();
    // Moved out first: the line may run a command that reads or types into the input line.
    const std::string line = std::move(state.inputLine);
    state.inputLine.clear();
    AppendLog("> " + line);
    Execute(line);
    state.commandHistory.Push(line);
    state.historyIndex = -1;
}

FrameHook* AddFrameHook(const std::string& name, HookBody body, sptr<void*> state) {
    auto& hooks = State().hooks;
    if (!body || FindHook(name) != hooks.end()) return nullptr;
    auto hook = std::make_shared<FrameHook>();
    hook->name = name;
    hook->body = std::move(body);
    hook->state = std::move(state);
    hooks.push_back(std::move(hook));
    return hooks.back().get();
}

void RemoveFrameHook(const std::string& name) {
    auto& hooks = State().hooks;
    auto found = FindHook(name);
    if (found == hooks.end()) return;
    // Taken out of the list before it is released, so a state destructor that touches the
    // hooks sees a consistent list.
    std::shared_ptr<FrameHook> removed = std::move(*found);
    hooks.erase(found);
}

FrameHook* FindFrameHook(const std::string& name) {
    auto found = FindHook(name);
    return found == State().hooks.end() ? nullptr : found->get();
}

void RunFrameHooks() {
    const std::vector<std::shared_ptr<FrameHook>> snapshot = State().hooks;
    for (const auto& hook : snapshot) {
        if (!StillInstalled(hook.get())) continue;
        hook->body(hook->state.Get());
    }
}

size_t FrameHookCount() { return State().hooks.size(); }

void RemoveAllFrameHooks() {
    std::vector<std::shared_ptr<FrameHook>> removed;
    removed.swap(State().hooks);
    // Newest first, so a state that restores what an older one replaced (the free camera's
    // main camera) unwinds in the reverse order of installation.
    while (!removed.empty()) removed.pop_back();
}

void ClearRegistry() {
    for (auto& [context, commands] : State().registry)
        for (auto& [name, command] : commands) command.FreeArgumentNames();
    State().registry.clear();
}

void ResetForTests() {
    RemoveAllFrameHooks();
    ClearRegistry();
    ConsoleState& state = State();
    state.enabled = true;
    state.open = false;
    state.context.clear();
    state.inputLine.clear();
    state.commandHistory = RingBuffer<std::string>(kHistoryCapacity);
    state.historyIndex = -1;
}

}  // namespace orv::CommandConsole

namespace orv::commands {

namespace {

template <class T>
constexpr const char* kTypeWord = "";
template <>
constexpr const char* kTypeWord<int64_t> = "long";
template <>
constexpr const char* kTypeWord<int> = "int";
template <>
constexpr const char* kTypeWord<unsigned int> = "unsigned int";
template <>
constexpr const char* kTypeWord<float> = "float";
template <>
constexpr const char* kTypeWord<double> = "double";
template <>
constexpr const char* kTypeWord<bool> = "bool";

// Formatted stream input of the text's leading value; false when none can be read.
template <class T>
bool ReadLeading(const std::string& text, T& value) {
    std::istringstream stream(text);
    if constexpr (std::is_unsigned_v<T> && !std::is_same_v<T, bool>) {
        // The stream would wrap "-1" to the largest value: a sign has no place in an unsigned.
        stream >> std::ws;
        if (stream.peek() == '-') return false;
    }
    stream >> value;
    return !stream.fail();
}

}  // namespace

template <class T>
T Args::Get(const std::vector<std::string>& args, uint8_t index, T fallback) {
    if (index >= args.size()) return fallback;
    T value{};
    if (ReadLeading(args[index], value)) return value;
    LogError("parameter '" + args[index] + "' not recognized as a valid " + kTypeWord<T> + ".");
    return fallback;
}

template <class T>
bool Args::Parses(const std::string& text) {
    T value{};
    return ReadLeading(text, value);
}

template int64_t Args::Get<int64_t>(const std::vector<std::string>&, uint8_t, int64_t);
template int Args::Get<int>(const std::vector<std::string>&, uint8_t, int);
template unsigned int Args::Get<unsigned int>(const std::vector<std::string>&, uint8_t, unsigned int);
template float Args::Get<float>(const std::vector<std::string>&, uint8_t, float);
template double Args::Get<double>(const std::vector<std::string>&, uint8_t, double);
template bool Args::Get<bool>(const std::vector<std::string>&, uint8_t, bool);
template bool Args::Parses<unsigned int>(const std::string&);

}  // namespace orv::commands
