// The frame list as a model the list view asks for the rows it shows: every frame's text
// (its tag's prefix and its name) and check box straight from the session, so a recording
// of 50 000 frames costs nothing until rows are drawn.
#pragma once
#include <QAbstractListModel>

namespace lumivane {

class Session;

class FrameCheckModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit FrameCheckModel(const Session& session, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // A box ticked or unticked by the user: asks for it through UseRequested.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // Every row again (after opening, aligning, sorting); one row again.
  void Reset();
  void RowChanged(int row);

 signals:
  void UseRequested(int row, bool used);

 private:
  const Session& s_;
  int rows_ = 0;
};

}  // namespace lumivane
