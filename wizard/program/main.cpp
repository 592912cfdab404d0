// SPDX-License-Identifier: MIT
// main.cpp - plinthor: runs the wizard in the folder it was started for, and ends.
#include <QApplication>

#include <string>
#include <vector>

#include "runtime/qt/qt_runtime.hpp"
#include "standard_streams.hpp"
#include "start_folder.hpp"
#include "wizard_procedure.hpp"

int main(int argc, char** argv) {
    // Before the toolkit opens its display connection, which a closed standard stream would become.
    plinthor::classifyStandardStreams();
    // The program reads its own command line; the toolkit is not given one to parse.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    int toolkitArgc = 1;
    char* toolkitArgs[] = {argv[0], nullptr};
    QApplication application(toolkitArgc, toolkitArgs);
    // Ties the window to the desktop entry that starts it: the Wayland app id, and the icon a
    // shell shows for it.
    QGuiApplication::setDesktopFileName(QStringLiteral(PLINTHOR_DESKTOP_ID));
    ui::qt::QtRuntime runtime;
    if (const auto status = plinthor::enterStartFolder(runtime, arguments)) return *status;
    return plinthor::runWizard(runtime);
}
