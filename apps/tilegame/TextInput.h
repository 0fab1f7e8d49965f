#pragma once
// The tile game's text box: the applications' shared widget under the tile game's names. No
// screen of the game creates one yet; owners that want other limits write `maxValue`,
// `minValue` and `maxLength` directly.
#include "apps/shared/TextInput.h"

namespace tq {

using TextInput = appui::TextInput;
using appui::ParseFloat;
using appui::ParseInt;

}  // namespace tq
