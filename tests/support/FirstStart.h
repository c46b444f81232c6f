// SPDX-License-Identifier: GPL-3.0-or-later
// The first start as the prompts script answers it: the two messages, the
// folder browser answered with the game directory, the executable question,
// and the executable list worked by act.
#pragma once

#include "ScriptedPrompts.h"

#include <functional>
#include <string>

class QDialog;

namespace kr::test {

ScriptedPrompts& ExpectFirstStart(ScriptedPrompts& prompts, const std::string& gameDir,
                                  std::function<int(QDialog&)> act);

// The executable list worked as a person would: its first entry chosen, then Ok.
std::function<int(QDialog&)> PickFirstRow();

}  // namespace kr::test
