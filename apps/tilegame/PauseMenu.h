#pragma once
// The tile game's screens: a screen owns a canvas and the UI built on it from a markup file.
// The pause menu shows its background picture and fades the main camera's pause blur in while
// the game is paused.
//
//     tq::pauseMenu.Load();        // after the UI camera exists
//     tq::pauseMenu.SetOpen(true); // Escape
//     tq::pauseMenu.Update();      // every frame: the fade (0.1 s)
//
// Threads: main thread only.
#include "core/Color.h"
#include "core/Sptr.h"

namespace orv {
class Canvas;
class Object2D;
class UI;
}  // namespace orv

namespace tq::ui {

/// A screen: its own canvas and the markup built on it.
class UserInterface {
public:
    UserInterface() = default;
    UserInterface(const UserInterface&) = delete;
    UserInterface& operator=(const UserInterface&) = delete;
    /// Releases the canvas, then the markup.
    ~UserInterface();

    /// Builds the screen; nothing in the base.
    virtual void Load() {}
    /// Once per frame; nothing in the base.
    virtual void Update() {}
    /// Empties both handles (before the engine shuts down).
    void Release();

    orv::sptr<orv::UI*> markup;
    orv::sptr<orv::Canvas*> canvas;
};

class PauseMenu : public UserInterface {
public:
    /// Canvas under the UI camera's, markup "ui/pause/ui.txt", the "bg" picture scaled to its
    /// aspect ratio and hidden. A missing element or picture is logged; the menu works without.
    void Load() override;
    /// Shows or hides the background and the blur pass; opening restarts the fade from 0.
    void SetOpen(bool open);
    /// Moves `strength` towards `target` by 10 x delta time and pushes the blur values.
    void Update() override;
    /// White at strength 0, `tint` at 1, linear in between.
    orv::Color CurrentTint() const;

    orv::Color tint{0.9f, 0.5f, 0.9f, 1.0f};  ///< blur colour at full strength (sRGB)
    float strength = 0.0f;                    ///< 0..1
    float target = 0.0f;                      ///< 1 open, 0 closed

private:
    /// "strength" and "tint" on the pause-blur material, when there is one.
    void PushBlurValues();
    /// The "bg" element's first 2D renderer on or off, when there is one.
    void ShowBackground(bool on);

    orv::sptr<orv::Object2D*> background;  ///< "bg", or empty when the markup lacks it
};

}  // namespace tq::ui
