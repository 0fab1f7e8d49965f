#pragma once
#include <functional>
#include <string>
#include <vector>

namespace Platform {

/// One entry of what an open dialog offers: a named list of file extensions, or (pickFolder)
/// a request to choose a folder instead of a file.
struct FileFilter {
    bool pickFolder = false;              ///< turns the dialog into a folder picker
    std::string name;                     ///< shown in the dialog's type list
    std::vector<std::string> extensions;  ///< "png", ".png" and "*.png" all mean *.png
};

/// One entry of the dialog's type list.
struct FileType {
    std::string name;                   ///< the filter's name
    std::vector<std::string> patterns;  ///< glob patterns such as "*.png"; "*.*" for any file
};

/// What the dialog is asked to show, built from the caller's filters by BuildDialogRequest.
struct DialogRequest {
    std::string defaultFolder;    ///< folder shown first; empty for the dialog's own choice
    std::string title;            ///< window title
    bool pickFolder = false;      ///< choose a folder instead of a file
    std::vector<FileType> types;  ///< file types offered; empty for a folder picker
};

/// Answers a dialog in place of the system: returns the chosen path, or empty for cancel.
using DialogProvider = std::function<std::string(const DialogRequest&)>;

/// Installs a provider that answers every OpenFileDialog (tests, scripted runs); an empty
/// function restores the system dialog.
void SetDialogProvider(DialogProvider provider);

/// The glob patterns of one filter: each extension with every '.' and '*' removed and "*."
/// put in front; "*.*" when the filter has no extensions.
std::vector<std::string> FilterPatterns(const FileFilter& filter);

/// Turns the caller's filters into a request. Filters are taken in order up to the first one
/// with pickFolder set, which makes the request a folder picker with no type list.
DialogRequest BuildDialogRequest(const std::string& defaultFolder, const std::string& title,
                                 const std::vector<FileFilter>& filters);

/// Shows the open-file (or pick-folder) dialog and returns the chosen absolute path, or an
/// empty path when the user cancels or no dialog can be shown. Main thread only. Answered by
/// the provider when one is installed; otherwise by zenity, whose arguments are passed as an
/// argv vector (never through a shell). Headless, without zenity or off the main thread the
/// call is logged and answered as cancelled. The main window's always-on-top attribute is
/// cleared while the dialog is open.
std::string OpenFileDialog(const std::string& defaultFolder, const std::string& title,
                           const std::vector<FileFilter>& filters);

}  // namespace Platform
