// SPDX-License-Identifier: MIT
// start_folder_test.cpp - the folder a run works in: the command line, the folder chooser, and a
// folder that cannot be entered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "start_folder.hpp"

namespace {

using plinthor::StartRequest;

// The program's folder names are UTF-8 on every system; a path's own narrow form is not on Windows.
std::filesystem::path fromUtf8(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}
std::string toUtf8(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return {name.begin(), name.end()};
}
using Kind = StartRequest::Kind;

struct ArgumentCase {
    std::string name;
    std::vector<std::string> arguments;
    Kind kind;
    std::string folder;  // for Folder; for Usage, a word of the reason
};

// By its name: the bytes of the whole case, which gtest would print otherwise, include padding.
void PrintTo(const ArgumentCase& c, std::ostream* os) {
    *os << c.name;
}

class Arguments : public testing::TestWithParam<ArgumentCase> {};

TEST_P(Arguments, AreRead) {
    const ArgumentCase& c = GetParam();
    const StartRequest request = plinthor::readArguments(c.arguments);
    EXPECT_EQ(request.kind, c.kind);
    if (c.kind == Kind::Usage)
        EXPECT_NE(request.folder.find(c.folder), std::string::npos) << request.folder;
    else
        EXPECT_EQ(request.folder, c.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Arguments,
    testing::Values(
        ArgumentCase{"None", {}, Kind::Here, ""},
        ArgumentCase{"ChooseAlone", {"--choose-folder"}, Kind::Choose, ""},
        // The menu entry's "%f" with a folder: the folder wins, nothing is asked.
        ArgumentCase{"ChooseThenFolder", {"--choose-folder", "/srv/a b"}, Kind::Folder, "/srv/a b"},
        ArgumentCase{"FolderThenChoose", {"/srv/a b", "--choose-folder"}, Kind::Folder, "/srv/a b"},
        ArgumentCase{"Utf8Folder", {"Ordner \xc3\xa9t\xc3\xa9"}, Kind::Folder, "Ordner \xc3\xa9t\xc3\xa9"},
        ArgumentCase{"Dash", {"-"}, Kind::Folder, "-"},
        ArgumentCase{"AfterDoubleDash", {"--", "--choose-folder"}, Kind::Folder, "--choose-folder"},
        ArgumentCase{"UnknownOption", {"--help-me"}, Kind::Usage, "--help-me"},
        ArgumentCase{"TwoFolders", {"a", "b"}, Kind::Usage, "one folder"},
        ArgumentCase{"EmptyFolder", {""}, Kind::Usage, "empty"}),
    [](const testing::TestParamInfo<ArgumentCase>& c) { return c.param.name; });

// A runtime with no window: the chooser answers as told, and boxes are recorded.
class DesktopRuntime final : public ui::Runtime {
public:
    std::unique_ptr<ui::Window> open(const ui::WindowDefinition&, std::span<const ui::Variable>) override {
        ADD_FAILURE() << "no window is opened here";
        return nullptr;
    }
    std::optional<std::string> chooseFolder(std::string_view title) override {
        ++asked;
        EXPECT_FALSE(title.empty());
        return answer;
    }
    void message(std::string_view title, std::string_view text) override {
        EXPECT_FALSE(title.empty());
        boxes.emplace_back(text);
    }
    std::optional<std::string> answer;
    int asked = 0;
    std::vector<std::string> boxes;
};

class StartFolder : public testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        do {
            root_ = std::filesystem::temp_directory_path() / ("start-folder-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(root_));
        std::filesystem::current_path(root_);
        std::filesystem::create_directory(root_ / fromUtf8(target));
    }
    void TearDown() override {
        std::filesystem::current_path(before_);
        std::filesystem::remove_all(root_);
    }
    std::filesystem::path here() const { return std::filesystem::current_path(); }

    // A name with a blank and letters above ASCII, as a file manager hands them over.
    const std::string target = "New \xc3\xa9l\xc3\xa8ve \xd0\xb4\xd0\xbe\xd0\xbc";
    std::filesystem::path root_;
    const std::filesystem::path before_ = std::filesystem::current_path();
    DesktopRuntime runtime;
};

TEST_F(StartFolder, NoArgumentStaysWhereItStartedAndAsksNothing) {
    EXPECT_EQ(plinthor::enterStartFolder(runtime, {}), std::nullopt);
    EXPECT_TRUE(std::filesystem::equivalent(here(), root_));
    EXPECT_EQ(runtime.asked, 0);
    EXPECT_TRUE(runtime.boxes.empty());
}

TEST_F(StartFolder, AFolderArgumentBecomesTheCurrentFolder) {
    const std::vector<std::string> arguments{target};
    EXPECT_EQ(plinthor::enterStartFolder(runtime, arguments), std::nullopt);
    EXPECT_TRUE(std::filesystem::equivalent(here(), root_ / fromUtf8(target)));
    EXPECT_EQ(runtime.asked, 0);
}

TEST_F(StartFolder, TheChosenFolderBecomesTheCurrentFolder) {
    runtime.answer = toUtf8(root_ / fromUtf8(target));
    const std::vector<std::string> arguments{"--choose-folder"};
    EXPECT_EQ(plinthor::enterStartFolder(runtime, arguments), std::nullopt);
    EXPECT_EQ(runtime.asked, 1);
    EXPECT_TRUE(std::filesystem::equivalent(here(), root_ / fromUtf8(target)));
}

TEST_F(StartFolder, CancellingTheChooserEndsWithoutAWizardOrABox) {
    const std::vector<std::string> arguments{"--choose-folder"};
    EXPECT_EQ(plinthor::enterStartFolder(runtime, arguments), 0);
    EXPECT_EQ(runtime.asked, 1);
    EXPECT_TRUE(runtime.boxes.empty());
    EXPECT_TRUE(std::filesystem::equivalent(here(), root_));
}

// Whether given or chosen, a folder that cannot be entered is named in a box, and no wizard runs
// on the folder the program happened to start in.
TEST_F(StartFolder, AFolderThatCannotBeEnteredIsNamedAndEndsTheProgram) {
    { std::ofstream(root_ / "a file"); }
    const std::string missing = target + "/gone";
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> chosen;
        std::string named;
    };
    for (const Case& c : {Case{{missing}, std::nullopt, missing}, Case{{"a file"}, std::nullopt, "a file"},
                          Case{{"--choose-folder"}, missing, missing}}) {
        runtime.boxes.clear();
        runtime.answer = c.chosen;
        EXPECT_EQ(plinthor::enterStartFolder(runtime, c.arguments), 2) << c.named;
        ASSERT_EQ(runtime.boxes.size(), 1u) << c.named;
        EXPECT_NE(runtime.boxes[0].find(c.named), std::string::npos) << runtime.boxes[0];
        EXPECT_TRUE(std::filesystem::equivalent(here(), root_)) << c.named;
    }
}

TEST_F(StartFolder, AWrongCommandLineIsShownWithTheUsage) {
    const std::vector<std::string> arguments{"--verbose"};
    EXPECT_EQ(plinthor::enterStartFolder(runtime, arguments), 2);
    ASSERT_EQ(runtime.boxes.size(), 1u);
    EXPECT_NE(runtime.boxes[0].find("--verbose"), std::string::npos);
    EXPECT_NE(runtime.boxes[0].find("usage: plinthor"), std::string::npos);
}

}  // namespace
