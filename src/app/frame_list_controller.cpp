/*
 * Builds the frame list panel and drives it: the list buttons, the ticks, key shortcuts on the
 * list and the preview slider, playback, and copying the picture. The list view shows a
 * FrameCheckModel. A tick goes through UseRequested to align::SetFrameUsed, and then the row, the
 * count and the picture are refreshed. Refresh runs when StageFinished names Open, Align, Limit or
 * the emptied list. Moving between frames always goes through the PreviewSlider control, and most
 * handlers return while a stage runs.
 */
#include "app/frame_list_controller.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "align/frame_selection.hpp"
#include "app/frame_check_model.hpp"
#include "app/language.hpp"
#include "app/main_form.hpp"
#include "app/named_widget.hpp"
#include "app/preview_view.hpp"
#include "app/registration_graph_view.hpp"
#include "input/frame_list_file.hpp"
#include "input/open_recording.hpp"
#include "input/source_kind.hpp"
#include "platform/folders.hpp"
#include "session/session.hpp"

namespace lumivane {

namespace {

// Refresh hides these buttons for an open video, except Load. "Setnoneframelistbutton" is not in
// this list and is never hidden.
constexpr const char* kListButtons[] = {"SaveFramelistbutton", "Loadframelistbutton", "Addframelistbutton",
                                        "SortFramelistbutton", "Emptyframelistbutton"};

// Used both as a button caption and as the stage name that EmptyClick emits and the StageFinished
// handler picks up.
const QString kEmptyList = "Empty List";

// An image set is an indexed source that is neither a video nor SER.
bool StillImages(const Session& s) {
  return s.Recording.IndexedSource && s.Recording.Source != SourceKind::Video && s.Recording.Source != SourceKind::Ser;
}

}  // namespace

QWidget* BuildFrameListPanel() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  auto* list = Named(new QListView, "Selected_FramesChecklist");
  // With uniform item sizes, the view need not measure each row, which matters for very long
  // lists.
  list->setUniformItemSizes(true);
  list->setToolTip("Ticked frames are aligned and stacked; R, G, B, L tag a frame's colour channel, X clears it");
  layout->addWidget(list, 1);
  auto* count = Named(new QLabel, "FramelistCount");
  MarkProgramText(count);
  layout->addWidget(count);
  // Several video files opened together: their order, which can be taken again by name or date.
  auto* videos = Named(new QListWidget, "avifilenamelist");
  videos->setMaximumHeight(60);
  videos->setToolTip("The video files in the order their frames follow one another");
  layout->addWidget(videos);
  auto* videoSort = new QHBoxLayout;
  auto* sortVideos = Named(new QPushButton("Sort AVIs"), "AviSort");
  sortVideos->setToolTip("Put the video files in order again: by file date when ticked, else by name");
  videoSort->addWidget(sortVideos);
  videoSort->addWidget(Named(new QCheckBox("Sort on time"), "AviSortRecord"));
  videoSort->addStretch(1);
  layout->addLayout(videoSort);
  auto* files = new QHBoxLayout;
  files->addWidget(Named(new QPushButton("Save"), "SaveFramelistbutton"));
  files->addWidget(Named(new QPushButton("Load"), "Loadframelistbutton"));
  files->addWidget(Named(new QPushButton("Add"), "Addframelistbutton"));
  layout->addLayout(files);
  auto* edit = new QHBoxLayout;
  edit->addWidget(Named(new QPushButton("Sort"), "SortFramelistbutton"));
  edit->addWidget(Named(new QPushButton("Check none"), "Setnoneframelistbutton"));
  auto* empty = Named(new QPushButton("Empty List"), "Emptyframelistbutton");
  empty->setToolTip("Close every frame of the image set; Add starts a new list");
  edit->addWidget(empty);
  layout->addLayout(edit);
  return body;
}

FrameListController::FrameListController(TMainForm& form, Session& session)
    : QObject(&form), form_(form), s_(session), list_(form.findChild<QListView*>("Selected_FramesChecklist")) {
  auto button = [&](const char* name, void (FrameListController::*slot)()) {
    if (auto* b = form.findChild<QPushButton*>(name)) connect(b, &QPushButton::clicked, this, slot);
  };
  button("SaveFramelistbutton", &FrameListController::SaveClick);
  button("Loadframelistbutton", &FrameListController::LoadClick);
  button("Addframelistbutton", &FrameListController::AddClick);
  button("Emptyframelistbutton", &FrameListController::EmptyClick);
  button("SortFramelistbutton", &FrameListController::SortClick);
  button("Setnoneframelistbutton", &FrameListController::CheckNoneClick);
  button("AviSort", &FrameListController::AviSortClick);
  if (list_) {
    model_ = new FrameCheckModel(s_, this);
    list_->setModel(model_);
    connect(model_, &FrameCheckModel::UseRequested, this, &FrameListController::UseRequested);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
      // Clicking a row moves the preview to that frame, because the row number is the frame's
      // index.
      if (!form_.StageRunning()) s_.Controls.SetSliderPosition("PreviewSlider", index.row(), Origin::User);
    });
    // Key presses on the list and on the preview slider both come to eventFilter.
    list_->installEventFilter(this);
  }
  if (auto* slider = form.findChild<QSlider*>("PreviewSlider")) slider->installEventFilter(this);
  player_ = new QTimer(this);
  // Playback moves one frame every 30 ms.
  player_->setInterval(30);
  connect(player_, &QTimer::timeout, this, &FrameListController::PlayStep);
  if (auto* play = form.findChild<QToolButton*>("Play_sequence")) connect(play, &QToolButton::toggled, this, &FrameListController::PlayClick);
  if (auto* sign = form.findChild<QToolButton*>("UseFramesign")) connect(sign, &QToolButton::clicked, this, &FrameListController::CopyPicture);
  connect(&form, &TMainForm::StageFinished, this, [this](const QString& name, bool) {
    if (name == "Open" || name == "Align" || name == "Limit" || name == kEmptyList) Refresh();
    // The registration graph is redrawn after every stage, not only the ones that refresh the
    // list.
    if (auto* graph = form_.findChild<RegistrationGraphView*>("AlignPage_chart")) graph->Refresh();
  });
}

void FrameListController::Refresh() {
  if (!list_) return;
  model_->Reset();
  // With nothing open, every list button shows. With an image set open, they all show too. With a
  // video open, only Load shows.
  const bool open = s_.AlignState >= AlignStage::Opened;
  // The file buttons are for image sets.
  for (const char* name : kListButtons)
    if (auto* b = form_.findChild<QPushButton*>(name)) b->setVisible(!open || StillImages(s_) || std::string(name) == "Loadframelistbutton");
  ShowVideoFiles();
  ShowCount();
}

// The files of a multi-file video set, in processing order; the re-sort is offered until the
// frames are tracked, since tracking results belong to the frames' numbers.
void FrameListController::ShowVideoFiles() {
  // LastAviFile is the last index in AviFiles, so a value above 0 means two or more files. For
  // example, 2 lists three names.
  const bool several = s_.AlignState >= AlignStage::Opened && s_.Recording.Source == SourceKind::Video && s_.Frames.LastAviFile > 0;
  if (auto* names = form_.findChild<QListWidget*>("avifilenamelist")) {
    names->clear();
    for (int i = 0; several && i <= s_.Frames.LastAviFile; ++i)
      names->addItem(QFileInfo(QString::fromStdString(s_.Frames.AviFiles[size_t(i)].FileName)).fileName());
    names->setVisible(several);
  }
  for (const char* name : {"AviSort", "AviSortRecord"})
    if (auto* w = form_.findChild<QWidget*>(name)) {
      w->setVisible(several);
      // Re-sorting is enabled only while the state is exactly Opened, which is before tracking.
      w->setEnabled(s_.AlignState == AlignStage::Opened);
    }
}

void FrameListController::ShowCount() {
  // The label reads, for example, "12 of 40 frames used". The total is 0 while nothing is open.
  if (auto* l = form_.findChild<QLabel*>("FramelistCount"))
    l->setText(Tr("%1 of %2 frames used").arg(align::UsedFrameCount(s_)).arg(s_.AlignState >= AlignStage::Opened ? s_.Frames.FrameCount : 0));
}

void FrameListController::UseRequested(int row, bool used) {
  // While a stage runs, the tick is ignored and the row keeps its old state when it is next drawn.
  if (form_.StageRunning()) return;
  align::SetFrameUsed(s_, row, used);
  model_->RowChanged(row);
  ShowCount();
  form_.ShowPicture();
}

bool FrameListController::eventFilter(QObject* watched, QEvent* event) {
  // Returning false lets the widget handle the key as usual. The filter acts only on key presses,
  // with something open and no stage running.
  if (event->type() != QEvent::KeyPress || form_.StageRunning() || s_.AlignState < AlignStage::Opened) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Any key with text on the list goes to TagFrameByKey as its first Latin-1 character. A key it
  // does not take passes on to the list. Keys without text, such as the arrows, pass on too, since
  // the later branches do not apply to the list.
  if (watched == list_ && list_->currentIndex().isValid() && !key->text().isEmpty()) {
    const int p = list_->currentIndex().row();
    if (!align::TagFrameByKey(s_, p, key->text().at(0).toLatin1())) return false;
    model_->RowChanged(p);
    return true;
  }
  // Alt+R on the preview slider: back to the best frame of the frame scan.
  if (watched != list_ && key->key() == Qt::Key_R && key->modifiers() == Qt::AltModifier) {
    // With no scan area, Alt+R is left to the slider.
    if (!s_.Alignment.ScanArea.Exists) return false;
    s_.Controls.SetSliderPosition("PreviewSlider", s_.ScanBestFrame, Origin::User);
    return true;
  }
  // Space on the preview slider: the frame shown used or not, until the frames are aligned.
  if (watched != list_ && key->key() == Qt::Key_Space && s_.AlignState < AlignStage::Aligned) {
    // The slider's position is the frame's row, which is why the same row is redrawn in the model.
    const int p = s_.Controls.Slider("PreviewSlider").Position;
    align::SetFrameUsed(s_, p, !align::FrameUsed(s_, p));
    if (model_) model_->RowChanged(p);
    ShowCount();
    form_.ShowPicture();
    return true;
  }
  return false;
}

bool FrameListController::SaveList(const QString& path) {
  try {
    input::WriteFrameListFile(path.toStdString(), input::UsedFrameNames(s_));
    return true;
  } catch (const std::exception& e) {
    // The message title depends on whether any frame exists.
    CALLMessagedlg(s_, s_.Frames.FrameCount > 0 ? "Save" : "Empty framelist", e.what());
    return false;
  }
}

void FrameListController::SaveClick() {
  if (form_.StageRunning()) return;
  if (s_.AlignState < AlignStage::Opened || s_.Frames.FrameCount == 0) {
    CALLMessagedlg(s_, "Empty framelist", "Empty list cannot be saved");
    return;
  }
  QString path = QFileDialog::getSaveFileName(&form_, Tr("Save"), QString(), "Lumivane Frame list (*.lfl)", nullptr,
                                              QFileDialog::DontConfirmOverwrite);
  if (path.isEmpty()) return;
  // The ".lfl" suffix is added only to a bare name. Overwriting is asked after it is added.
  if (QFileInfo(path).suffix().isEmpty()) path += ".lfl";
  if (QFileInfo::exists(path) &&
      CALLMessagedlg(s_, "File exists", " Overwrite existing file ?", "", false, kButtonsYesNo) != kResultYes)
    return;
  SaveList(path);
}

void FrameListController::LoadClick() {
  if (form_.StageRunning()) return;
  const QString path = QFileDialog::getOpenFileName(&form_, Tr("Load"), QString(), "Lumivane Framelist (*.lfl)");
  // A loaded list is opened like any other input, through the frame-list filter.
  if (!path.isEmpty()) form_.OpenFiles({path}, input::kFilterFrameList);
}

void FrameListController::AddClick() {
  // Add works only on image sets, whose frames are named files.
  if (form_.StageRunning() || !StillImages(s_)) return;
  const QString path = QFileDialog::getOpenFileName(&form_, Tr("Add"), QString(), "Lumivane Framelist (*.lfl)");
  if (path.isEmpty()) return;
  // The frames open again with the list's after them, as one list.
  try {
    // Only the first FrameCount names are taken. The list's names follow them unchanged, with
    // duplicates included.
    std::vector<std::string> names(s_.Frames.FrameFileNames.begin(), s_.Frames.FrameFileNames.begin() + s_.Frames.FrameCount);
    for (const std::string& n : input::ReadFrameListFile(path.toStdString())) names.push_back(n);
    // The cache folder is created if it is missing, because the joined list is written there
    // before it is opened.
    QDir().mkpath(QString::fromStdString(platform::CacheFolder()));
    const std::string joined = platform::CacheFolder() + "/added.lfl";
    input::WriteFrameListFile(joined, names);
    form_.OpenFiles({QString::fromStdString(joined)}, input::kFilterFrameList);
  } catch (const std::exception& e) {
    CALLMessagedlg(s_, "Add", e.what());
  }
}

void FrameListController::EmptyClick() {
  // Nothing more happens when EmptyFrameList reports false.
  if (form_.StageRunning() || !input::EmptyFrameList(s_)) return;
  if (auto* preview = form_.findChild<PreviewView*>("Loaded_Image")) preview->SetImage(QImage());
  form_.Tab_pagesChange(kTabAlign);
  // Emitted by the controller itself, so every panel that listens to StageFinished reacts as it
  // does after a stage.
  emit form_.StageFinished(kEmptyList, true);  // every panel shows that nothing is open
}

void FrameListController::SortClick() {
  if (form_.StageRunning() || !align::SortFramelist(s_)) return;
  Refresh();
  // After re-sorting, the preview returns to frame 0, because the old position no longer names the
  // same frame.
  s_.Controls.SetSliderPosition("PreviewSlider", 0, Origin::User);
  form_.ShowFrame(0);
}

void FrameListController::AviSortClick() {
  if (form_.StageRunning() || s_.AlignState != AlignStage::Opened) return;
  input::SortVideoFiles(s_);
  Refresh();
  s_.Controls.SetSliderPosition("PreviewSlider", 0, Origin::User);
  form_.ShowFrame(0);
}

void FrameListController::PlayClick(bool on) {
  auto* play = form_.findChild<QToolButton*>("Play_sequence");
  // A recording of two frames or fewer has nothing to play.
  if (on && (form_.StageRunning() || s_.AlignState < AlignStage::Opened || s_.Frames.FrameCount <= 2)) {
    // The signal blocker stops the unchecking from calling PlayClick again.
    QSignalBlocker block(play);
    play->setChecked(false);
    return;
  }
  // The caption shows the state: "=" while playing and ">>" while stopped.
  play->setText(on ? "=" : ">>");
  if (on) player_->start();
  else player_->stop();
}

void FrameListController::PlayStep() {
  const SliderState slider = s_.Controls.Slider("PreviewSlider");
  // At the slider's maximum, or once a stage starts, the button is unchecked. Its toggled(false)
  // then stops the timer through PlayClick.
  if (form_.StageRunning() || slider.Position >= slider.Max) {
    if (auto* play = form_.findChild<QToolButton*>("Play_sequence")) play->setChecked(false);
    return;
  }
  // Each tick moves the slider control, and the frame is shown through the control's observers.
  s_.Controls.SetSliderPosition("PreviewSlider", slider.Position + 1, Origin::User);
}

void FrameListController::CopyPicture() {
  if (s_.AlignState < AlignStage::Opened || s_.Work.Bitmap.Empty()) return;
  QGuiApplication::clipboard()->setImage(ToQImage(s_.Work.Bitmap));
  // The message is shown in the info panel.
  s_.host().ShowInfoPanel(1, "Image copied to clipboard", 10);
}

void FrameListController::CheckNoneClick() {
  // After align::CheckNone, Refresh redraws every row and the count.
  if (form_.StageRunning() || s_.AlignState < AlignStage::Opened) return;
  align::CheckNone(s_);
  Refresh();
}

}  // namespace lumivane
