#include "app/open_filters.hpp"

#include "input/source_kind.hpp"

namespace lumivane {

namespace {
// In the order of the opening's filter indexes 1..7.
const char* const kKinds[] = {"AVI and MPEG video (*.avi *.mpg *.mpeg)",
                              "BMP frames (*.bmp)",
                              "FITS frames (*.fit *.fits *.fts)",
                              "JPEG frames (*.jpg *.jpeg)",
                              "TIFF frames (*.tif *.tiff)",
                              "PNG frames (*.png)",
                              "SER recordings (*.ser)"};
}  // namespace

QStringList OpenDialogFilters() {
  QStringList filters{"All supported files (*.avi *.mpg *.mpeg *.ser *.bmp *.fit *.fits *.fts *.jpg *.jpeg *.tif *.tiff *.png)"};
  for (const char* k : kKinds) filters << k;
  // Projects of the older format and frame lists, each opened by its own reader.
  filters << "Lumivane 6 Project File (*.lsp)" << "Lumivane Frame List (*.lfl)";
  return filters;
}

int OpenFilterIndex(const QString& file, qsizetype listEntry) {
  if (input::FilterIndexFromExtension(file.toStdString()) > 0) return 0;
  return listEntry >= 1 && listEntry <= 7 ? static_cast<int>(listEntry) : 0;
}

}  // namespace lumivane
