// SPDX-License-Identifier: MIT
// start_folder.hpp - the folder a run works in. The wizard reads its skeleton from, and writes its
// files into, the current folder; a desktop start (a menu, a file manager, Explorer) only chooses
// that folder, with a folder argument or by asking the user.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "runtime/window.hpp"

namespace plinthor {

// What the command line asks for.
struct StartRequest {
    enum class Kind {
        Here,    // no argument: the folder the program was started in
        Folder,  // a folder argument: that one
        Choose,  // --choose-folder alone: the user picks one first
        Usage,   // anything else
    };
    Kind kind = Kind::Here;
    std::string folder;  // for Folder: as given; for Usage: what was wrong
};

// `arguments` are those after the program's name, in UTF-8. `--choose-folder` asks for a folder
// only when no folder argument comes with it, so that one desktop entry serves both a menu (no
// folder) and a file manager (the folder the user opened it on).
StartRequest readArguments(std::span<const std::string> arguments);

// Makes the requested folder the current one, asking for it or saying why it cannot be used in a
// box of `runtime`'s. Returns nothing when the wizard should run, else the program's exit status:
// 0 when the user cancelled the folder chooser, 2 for a folder that cannot be entered or a wrong
// command line.
std::optional<int> enterStartFolder(ui::Runtime& runtime, std::span<const std::string> arguments);

}  // namespace plinthor
