#pragma once
// The main window's title: the game's name and a splash line picked at random. One line is
// followed by 30 random characters, some of them bytes 128-217, so that title is not UTF-8: it
// is stored and logged as the raw bytes. Main thread.
#include <array>
#include <string>
#include <string_view>

#include "core/Random.h"

namespace dravmoor::WindowTitle {

/// The 25 splash lines, picked with equal probability.
const std::array<std::string_view, 25>& SplashLines();
/// The line that gets the 30 garbled characters.
inline constexpr std::string_view kGarbledLine = "YOU FORGOT THE NULL TERMINATOR!!";
/// The 184 garble characters: 62 letters and digits, 32 punctuation marks, bytes 128-217.
const std::string& GarbleAlphabet();

/// "Dravmoor : " + a line drawn from `random` (its range is set here: [0, 25), then [0, 184)
/// for the garbled characters).
std::string MakeTitle(orv::Random& random);
/// Picks the title with a freshly seeded generator, logs it at success level and sets it on
/// window 0.
void SetTitle();

}  // namespace dravmoor::WindowTitle
