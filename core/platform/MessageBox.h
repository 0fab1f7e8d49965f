#pragma once
#include <string>

namespace Platform {

/// Shows a blocking error message box titled `caption` with `text` (both UTF-8) and returns when
/// the user closes it. The text always goes to standard error as "caption: text". A real
/// dialog (zenity) is shown only on the window thread (see IsWindowThread) and when not
/// headless (see IsHeadless); otherwise the call returns at once. While the box is open the
/// main window's always-on-top attribute is cleared.
void ShowError(const std::string& text, const std::string& caption);

}  // namespace Platform
