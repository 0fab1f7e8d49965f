/*
 * Opens a file or folder picker. OpenFileDialog turns the caller's filters into a DialogRequest,
 * then asks an installed provider, or else runs zenity with an argv vector and reads the chosen
 * path from its output. The provider is a file-level function object that SetDialogProvider
 * replaces. Off the window thread, or headless with no provider, the call is logged and returns an
 * empty path, the same answer as a cancel.
 */
#include "core/platform/FileDialog.h"

#include <utility>

#include "core/Log.h"
#include "core/platform/Platform.h"
#include "core/platform/Process.h"

namespace Platform {

namespace {

DialogProvider dialogProvider;

// Empty parts still get their separators; an empty vector gives an empty string.
std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

std::vector<std::string> ZenityFileSelectionArgs(const DialogRequest& request) {
    // Every value is glued to its option ("--title=...") so a value that starts with '-' can
    // never be read as an option of its own.
    std::vector<std::string> args = {"zenity", "--file-selection", "--title=" + request.title};
    if (request.pickFolder) args.push_back("--directory");
    if (!request.defaultFolder.empty()) {
        // A trailing slash makes zenity open the folder rather than preselect it by name.
        std::string folder = request.defaultFolder;
        if (folder.back() != '/') folder += '/';
        args.push_back("--filename=" + folder);
    }
    for (const FileType& type : request.types) {
        // zenity's filter form is "name | patterns": a filter Images with *.png and *.jpg becomes
        // --file-filter=Images | *.png *.jpg.
        args.push_back("--file-filter=" + type.name + " | " + Join(type.patterns, " "));
    }
    return args;
}

std::string AskZenity(const DialogRequest& request) {
    ProcessResult result = RunProcess(ZenityFileSelectionArgs(request), {}, true);
    if (!result.started) {
        LogError("Platform::OpenFileDialog: cannot start 'zenity' (" + result.error + "); answered as cancelled.");
        return {};
    }
    // Exit status 1 is the user's cancel; anything else but 0 is zenity's own failure.
    if (result.exitCode != 0) return {};
    std::string path = std::move(result.output);
    // Only the one newline zenity ends its answer with is stripped.
    if (!path.empty() && path.back() == '\n') path.pop_back();
    return path;
}

}  // namespace

void SetDialogProvider(DialogProvider provider) { dialogProvider = std::move(provider); }

std::vector<std::string> FilterPatterns(const FileFilter& filter) {
    if (filter.extensions.empty()) return {"*.*"};
    std::vector<std::string> patterns;
    patterns.reserve(filter.extensions.size());
    for (const std::string& extension : filter.extensions) {
        std::string pattern = "*.";
        for (char c : extension) {
            // Dots and stars are dropped wherever they stand, so "png", ".png" and "*.png" all
            // give *.png.
            if (c != '.' && c != '*') pattern += c;
        }
        patterns.push_back(std::move(pattern));
    }
    return patterns;
}

DialogRequest BuildDialogRequest(const std::string& defaultFolder, const std::string& title,
                                 const std::vector<FileFilter>& filters) {
    DialogRequest request{defaultFolder, title, false, {}};
    for (const FileFilter& filter : filters) {
        // A folder-picker filter wins over every file filter: the types gathered so far are
        // cleared and later filters are not read.
        if (filter.pickFolder) {
            request.pickFolder = true;
            request.types.clear();
            break;
        }
        request.types.push_back({filter.name, FilterPatterns(filter)});
    }
    return request;
}

std::string OpenFileDialog(const std::string& defaultFolder, const std::string& title,
                           const std::vector<FileFilter>& filters) {
    if (!IsWindowThread()) {
        LogError("Platform::OpenFileDialog('" + title + "') called off the main thread; answered as cancelled.");
        return {};
    }
    DialogRequest request = BuildDialogRequest(defaultFolder, title, filters);
    // A provider answers even when headless, so scripted runs get an answer without a display.
    if (!dialogProvider && IsHeadless()) {
        LogWarning("Platform::OpenFileDialog('" + title + "'): no display to show it on; answered as cancelled.");
        return {};
    }
    // Made only after the early returns, so the window's attribute is touched only when a dialog
    // is really shown, and restored once the provider or zenity has returned.
    FloatingSuspension floating;
    return dialogProvider ? dialogProvider(request) : AskZenity(request);
}

}  // namespace Platform
