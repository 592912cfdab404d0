// SPDX-License-Identifier: MIT
// start_folder.cpp - choosing the folder a run works in, before the wizard opens.
#include "start_folder.hpp"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "standard_streams.hpp"
#include "wizard_window.hpp"

namespace plinthor {

namespace {

constexpr std::string_view kChooseFolder = "--choose-folder";
constexpr std::string_view kUsage = "usage: plinthor [--choose-folder] [FOLDER]";

// The chooser's title says what the folder is for: the skeleton is read there and the files are
// written there.
constexpr std::string_view kChooserTitle = "Choose the folder for the new template";

StartRequest usage(std::string what) {
    return {StartRequest::Kind::Usage, std::move(what)};
}

// The box shows `text`; standard error gets it on one line.
int refuse(ui::Runtime& runtime, const std::string& text) {
    std::string line = text;
    for (char& c : line)
        if (c == '\n') c = ' ';
    std::fprintf(stderr, "plinthor: %s\n", line.c_str());
    runtime.message(kWizardWindow.title, text);
    return 2;
}

}  // namespace

StartRequest readArguments(std::span<const std::string> arguments) {
    bool choose = false;
    bool optionsEnded = false;
    std::optional<std::string> folder;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument == kChooseFolder) {
            choose = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            return usage("unknown option '" + argument + "'");
        } else if (folder) {
            return usage("one folder at most: '" + *folder + "' and '" + argument + "'");
        } else if (argument.empty()) {
            // A launcher that substitutes an empty folder name means none.
            return usage("an empty folder name");
        } else {
            folder = argument;
        }
    }
    if (folder) return {StartRequest::Kind::Folder, *folder};
    return {choose ? StartRequest::Kind::Choose : StartRequest::Kind::Here, {}};
}

std::optional<int> enterStartFolder(ui::Runtime& runtime, std::span<const std::string> arguments) {
    StartRequest request = readArguments(arguments);
    switch (request.kind) {
        case StartRequest::Kind::Here: return std::nullopt;
        case StartRequest::Kind::Usage: return refuse(runtime, request.folder + "\n" + std::string(kUsage));
        case StartRequest::Kind::Choose: {
            std::optional<std::string> chosen = runtime.chooseFolder(kChooserTitle);
            if (!chosen) return 0;  // cancelled: no wizard, nothing written
            request.folder = std::move(*chosen);
            break;
        }
        case StartRequest::Kind::Folder: break;
    }
    // A folder that cannot be entered must not leave the wizard working on some other one.
    std::string why;
    if (!enterFolder(request.folder, why))
        // The folder on a line of its own: a long path then wraps alone, not the words around it.
        return refuse(runtime, "The folder\n" + request.folder + "\ncannot be opened: " + why + ".");
    return std::nullopt;
}

}  // namespace plinthor
