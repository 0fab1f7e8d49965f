#include "core/FixedText.h"

#include <cstdio>

namespace orv {

std::string JoinFixed(std::initializer_list<double> values, const char* separator) {
    std::string text = "(";
    bool first = true;
    for (double value : values) {
        if (!first) text += separator;
        first = false;
        // "%f" of the largest double is 316 characters; anything smaller fits.
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%f", value);
        text += buffer;
    }
    return text + ")";
}

}  // namespace orv
