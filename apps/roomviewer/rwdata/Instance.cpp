/*
 * Turns the two given paths into the job's input and output roots, each ending in '/', and answers
 * whether a name is in one of the job's name lists or in a list of rooms.
 */
#include "apps/roomviewer/rwdata/Instance.h"

#include <algorithm>

#include "apps/roomviewer/rwdata/Room.h"

namespace vrn {

namespace {
std::string WithSlash(std::string text) {
    // back() needs non-empty text, which the constructor ensures by throwing first; "data" becomes
    // "data/", while "data/" stays as it is.
    if (text.back() != '/') text.push_back('/');
    return text;
}
}  // namespace

Instance::Instance(const std::filesystem::path& input, const std::filesystem::path& output) {
    const std::string in = input.string();
    const std::string out = output.string();
    if (in.empty()) throw "input had length 0.";
    if (out.empty()) throw "output had length 0.";
    inputRoot = WithSlash(in);
    outputRoot = WithSlash(out);
}

bool Instance::ListAContains(const std::string& name) const {
    return std::find(nameListA.begin(), nameListA.end(), name) != nameListA.end();
}

bool Instance::ListBContains(const std::string& name) const {
    return std::find(nameListB.begin(), nameListB.end(), name) != nameListB.end();
}

int FindRoomIndex(const std::vector<Room*>& rooms, const std::string& name) {
    for (size_t i = 0; i < rooms.size(); ++i)
        if (rooms[i] && rooms[i]->name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace vrn
