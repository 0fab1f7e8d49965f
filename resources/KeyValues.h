#pragma once
#include <string>
#include <vector>

namespace orv {

/// One "key: value" pair of a key-value text.
struct KeyValue {
    std::string key;
    std::string value;
};

/// Reads one pair per line: a key, a colon, a value. Lines starting with "//" (after trimming)
/// are comments; a value opening with a double quote runs, over line feeds, up to the first
/// double quote not escaped by an odd number of backslashes. Empty lines are skipped, also
/// inside quoted values. A line without a colon is reported and skipped. Prints every pair
/// ("key : value") and returns them in order.
std::vector<KeyValue> ParseKeyValues(const std::string& text);

}  // namespace orv
