#pragma once
// The room viewer's text box: the applications' shared widget under the viewer's names.
#include "apps/shared/TextInput.h"

namespace rain {

using TextInput = appui::TextInput;
using appui::ParseFloat;
using appui::ParseInt;

}  // namespace rain
