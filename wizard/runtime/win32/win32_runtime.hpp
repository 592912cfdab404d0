// SPDX-License-Identifier: MIT
// win32_runtime.hpp - the UI runtime on native Win32 controls: ANSI windows whose text is in the
// system's code page, the same bytes the bound variables hold.
#pragma once

#include <functional>
#include <memory>

#include "runtime/window.hpp"

struct HINSTANCE__;

namespace ui::win32 {

class Win32Runtime final : public Runtime {
public:
    using Beep = std::function<void()>;

    // `module` holds the linked pictures and icons. `beep` sounds when an entry refuses a
    // character; by default the system's beep.
    explicit Win32Runtime(HINSTANCE__* module, Beep beep = {});
    ~Win32Runtime() override;
    Win32Runtime(const Win32Runtime&) = delete;
    Win32Runtime& operator=(const Win32Runtime&) = delete;

    std::unique_ptr<Window> open(const WindowDefinition& definition,
                                 std::span<const Variable> variables) override;
    std::optional<std::string> chooseFolder(std::string_view title) override;
    void message(std::string_view title, std::string_view text) override;

private:
    HINSTANCE__* module_;
    Beep beep_;
    bool comStarted_;
};

}  // namespace ui::win32
