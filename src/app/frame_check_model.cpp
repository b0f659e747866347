/*
 * Serves the frame list's rows straight from the session. Its only state is rows_, a cached count
 * that changes only in Reset, so the view sees more or fewer rows only after Reset. A tick is not
 * written here: setData emits UseRequested, and the receiver applies the change and calls
 * RowChanged so that the row is drawn again.
 */
#include "app/frame_check_model.hpp"

#include "align/frame_selection.hpp"
#include "session/session.hpp"

namespace lumivane {

FrameCheckModel::FrameCheckModel(const Session& session, QObject* parent) : QAbstractListModel(parent), s_(session) {}

// The list is flat, so a valid parent has no rows.
int FrameCheckModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant FrameCheckModel::data(const QModelIndex& index, int role) const {
  // A row at or past rows_ gives an empty value, even when the session already holds more frames.
  if (!index.isValid() || index.row() >= rows_) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(align::CheckListItemText(s_, index.row()));
  if (role == Qt::CheckStateRole) return align::FrameUsed(s_, index.row()) ? Qt::Checked : Qt::Unchecked;
  return {};
}

Qt::ItemFlags FrameCheckModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

bool FrameCheckModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole || index.row() >= rows_) return false;
  // Returns true at once, though the frame's state is changed only by the receiver of
  // UseRequested.
  emit UseRequested(index.row(), value.toInt() == Qt::Checked);
  return true;
}

void FrameCheckModel::Reset() {
  beginResetModel();
  // The count is 0 until a recording has been opened.
  rows_ = s_.AlignState >= AlignStage::Opened ? s_.Frames.FrameCount : 0;
  endResetModel();
}

void FrameCheckModel::RowChanged(int row) {
  if (row < 0 || row >= rows_) return;
  emit dataChanged(index(row), index(row));
}

}  // namespace lumivane
