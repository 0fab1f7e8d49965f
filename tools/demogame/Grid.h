#pragma once
// A room's tile grid as the geometry file's cell texts (terrain value first, then feature
// values), shared by the demo folder's writer and its screen painter.
#include <cstddef>
#include <string>
#include <vector>

namespace demo {

/// Cell texts the demo rooms use.
namespace cell {
inline constexpr const char* kAir = "0";
inline constexpr const char* kSolid = "1";
inline constexpr const char* kSlope = "2";
inline constexpr const char* kFloor = "3";
inline constexpr const char* kEntrance = "4,3";  ///< shortcut entrance on its passage
inline constexpr const char* kPassage = "1,3";   ///< shortcut passage through rock
inline constexpr const char* kRoomExit = "1,3,4";
inline constexpr const char* kDen = "1,3,5";
inline constexpr const char* kVerticalPole = "0,1";
inline constexpr const char* kHorizontalPole = "0,2";
inline constexpr const char* kCrossedPoles = "0,1,2";
inline constexpr const char* kFeature9 = "0,9";
inline constexpr const char* kFeature10 = "0,10";
inline constexpr const char* kSixValues = "1,3,4,5,9,10";
/// Feature value of a wall in the layer behind the tile (the viewer's flags ignore it).
inline constexpr int kWallBehindFeature = 6;
}  // namespace cell

/// A room's tile grid as cell texts, x to the right, y downwards from the top row.
struct Grid {
    int width, height;
    std::vector<std::string> cells;  ///< column by column, as the tile line lists them

    Grid(int w, int h) : width(w), height(h), cells(size_t(w) * size_t(h), cell::kAir) {}
    std::string& At(int x, int y) { return cells[size_t(y) + size_t(x) * size_t(height)]; }
    const std::string& At(int x, int y) const { return cells[size_t(y) + size_t(x) * size_t(height)]; }
    /// Sets every cell of the rectangle with inclusive corners (x0, y0) and (x1, y1).
    void Fill(int x0, int y0, int x1, int y1, const char* text) {
        const std::string value(text);
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) At(x, y) = value;
    }
    /// Puts a wall in the layer behind every open cell of the rectangle (solid rock hides it).
    void Behind(int x0, int y0, int x1, int y1) {
        const std::string feature = "," + std::to_string(cell::kWallBehindFeature);
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) {
                std::string& text = At(x, y);
                if (text[0] != '1' && text[0] != '4' && text.find(feature) == std::string::npos) text += feature;
            }
    }
    /// The tile line: every cell column by column, each followed by '|'.
    std::string TileLine() const {
        std::string line;
        for (const std::string& text : cells) line += text + "|";
        return line;
    }
};

}  // namespace demo
