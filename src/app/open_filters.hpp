// The open dialog's filters: "All supported files" first, then one entry per kind.
#pragma once
#include <QString>
#include <QStringList>

namespace lumivane {

QStringList OpenDialogFilters();
// The filter index opening uses for `file` chosen under list entry `listEntry`: a file
// whose extension names a kind opens as that kind (0, by extension), whatever the entry;
// otherwise the entry's kind.
int OpenFilterIndex(const QString& file, qsizetype listEntry);

}  // namespace lumivane
