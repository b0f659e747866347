// Widgets that show an option carry the control's name as objectName.
#pragma once

namespace lumivane {

template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

}  // namespace lumivane
