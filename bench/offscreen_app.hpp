// The one QApplication of the window benchmarks, on the offscreen platform.
#pragma once
#include <QApplication>
#include <memory>

namespace lumivane::bench {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "lumivane_bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
  }();
  return *app;
}

}  // namespace lumivane::bench
