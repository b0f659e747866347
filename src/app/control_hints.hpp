// Tooltips of the window's controls, by control name.
#pragma once
#include <span>
#include <string_view>

namespace lumivane {

struct ControlHint {
  const char* Name;
  const char* Hint;
};

// All entries, sorted by Name (byte order).
std::span<const ControlHint> ControlHints();

// The tooltip of the control `name`, or nullptr when it has none.
const char* HintFor(std::string_view name);

}  // namespace lumivane
