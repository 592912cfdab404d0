// SPDX-License-Identifier: MIT
// wizard_procedure.hpp - the whole behaviour of plinthor: four pages, Back and Next, and on
// Finish the six values handed to the generator.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/window.hpp"
#include "strandel.h"

namespace plinthor {

using Generate = std::int32_t(STRANDEL_CALL*)(MYTPLOPTS);

using Title = std::array<char, 50>;  // left-aligned, padded with blanks

// The wizard window's variables, in the order its controls use them: the page title, then the
// record's six fields.
std::array<ui::Variable, 7> bindVariables(Title& title, MYTPLOPTS& record);

// Runs the wizard window until it closes; returns the program's exit status.
int runWizard(ui::Runtime& runtime, Generate generate = &vdgentemplate);

}  // namespace plinthor
