/*
 * Keeps one process-wide registry that maps tag names to ids and back, using vector position as
 * the id and a map as the inverse. The list helpers store only ids and resolve names through it.
 * Add registers a name on first use, while Remove and Has never register, so an unknown name reads
 * as absent.
 */
#include "core/Tags.h"

#include <algorithm>
#include <map>

#include "core/Log.h"

namespace orv::Tags {

namespace {
struct Registry {
    std::vector<std::string> names;   // index = id
    std::map<std::string, int> ids;  // inverse of names
};
// A function-local static is built on its first call, so tags registered during other static
// initialisation find it ready.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}
}  // namespace

void Register(const std::string& name) {
    Registry& r = TheRegistry();
    // A repeated name keeps the id it got first.
    if (r.ids.count(name)) return;
    // The id is the vector size before the push, so the third distinct name gets 2.
    r.ids.emplace(name, static_cast<int>(r.names.size()));
    r.names.push_back(name);
}

int GetID(const std::string& name) {
    const Registry& r = TheRegistry();
    auto it = r.ids.find(name);
    return it == r.ids.end() ? -1 : it->second;
}

std::string GetName(int id) {
    const Registry& r = TheRegistry();
    // The check covers negative ids such as the -1 that GetID returns for unknown names.
    if (id < 0 || id >= static_cast<int>(r.names.size())) {
        LogError("tag #" + std::to_string(id) + " is out of range.");
        return std::string();
    }
    return r.names[static_cast<size_t>(id)];
}

void Add(std::vector<int>& tags, const std::string& name) {
    Register(name);
    // Registration just above guarantees this id is not -1.
    const int id = GetID(name);
    if (!Has(tags, id)) tags.push_back(id);
}

void Remove(std::vector<int>& tags, const std::string& name) {
    const int id = GetID(name);
    if (id < 0) return;
    auto it = std::find(tags.begin(), tags.end(), id);
    // erase removes only the first match, so a list that holds an id twice keeps one copy.
    if (it != tags.end()) tags.erase(it);
}

bool Has(const std::vector<int>& tags, const std::string& name) {
    const int id = GetID(name);
    return id >= 0 && Has(tags, id);
}

// This is a linear scan of the list.
bool Has(const std::vector<int>& tags, int id) { return std::find(tags.begin(), tags.end(), id) != tags.end(); }

}  // namespace orv::Tags
