#pragma once
#include <string>
#include <vector>

/// Named tags: a process-wide registry turns each distinct name into a small id (0, 1, 2, ... in
/// order of first use); an object keeps its tags as a list of ids. Nothing is ever unregistered.
namespace orv::Tags {

/// Adds the name with the next id when it is new.
void Register(const std::string& name);
/// The name's id, or -1 when it is not registered.
int GetID(const std::string& name);
/// The name with that id; out of range logs "tag #<id> is out of range." and gives "".
std::string GetName(int id);
/// Registers the name when new and appends its id unless the list holds it already.
void Add(std::vector<int>& tags, const std::string& name);
/// Removes the first occurrence of the name's id; an unregistered name changes nothing.
void Remove(std::vector<int>& tags, const std::string& name);
bool Has(const std::vector<int>& tags, const std::string& name);
bool Has(const std::vector<int>& tags, int id);

}  // namespace orv::Tags
