// Opening: the open dialog, the command line, dropped files and the clipboard; showing
// the opened frames.
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>

#include "app/main_form.hpp"

#include "align/frame_selection.hpp"
#include "align/prefilter.hpp"
#include "align/align_data_overlay.hpp"
#include "align/reference_frame.hpp"
#include "app/image_view.hpp"
#include "app/language.hpp"
#include "app/open_filters.hpp"
#include "app/points_controller.hpp"
#include "app/preview_view.hpp"
#include "input/open_recording.hpp"
#include "input/source_kind.hpp"
#include "pipeline/dark_flat.hpp"
#include "pipeline/lsp_project.hpp"
#include "pipeline/open_recording.hpp"
#include "pipeline/road.hpp"
#include "pipeline/tab_pages.hpp"
#include "align/frame_limit.hpp"
#include "session/session.hpp"

namespace lumivane {

void TMainForm::STARTFILESELECTION() {
  // Nothing opens while a stage is running.
  if (running_) return;
  const QStringList filters = OpenDialogFilters();
  QFileDialog dialog(this, "Open file(s)");
  dialog.setObjectName("OpenDialog");
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters(filters);
  // The last folder used; "All supported files" unless the last kind is remembered.
  const QString dir = QString::fromStdString(session_->KeyStore.Get("Files", "Dir", ""));
  // A remembered folder that no longer exists is ignored, and the dialog opens at its own default
  // place.
  if (!dir.isEmpty() && QDir(dir).exists()) dialog.setDirectory(dir);
  if (dialog.exec() != QDialog::Accepted) return;
  // OpenFilterIndex gets the first chosen file and the position of the chosen filter (-1 when the
  // text is not in the list), and settles which filter the files are opened with.
  OpenChosenFiles(dialog.selectedFiles(),
                  OpenFilterIndex(dialog.selectedFiles().value(0), filters.indexOf(dialog.selectedNameFilter())));
}

void TMainForm::OpenCommandLineFiles(const QStringList& files) {
  if (files.isEmpty()) return;
  QStringList absolute;
  // Paths from the command line are resolved against the current working directory before anything
  // is opened.
  for (const QString& f : files) absolute << QFileInfo(f).absoluteFilePath();
  // Command-line files always open with filter index 0.
  OpenChosenFiles(absolute, 0);
}

void TMainForm::OpenChosenFiles(const QStringList& files, int filterIndex) {
  // front() needs a non-empty list. The command-line path returns early when there are no files.
  const std::string ext = input::LowerExtension(files.front().toStdString());
  // A single .lsp is a project and is loaded through LoadProjectClick. A single .lfl is a frame
  // list with its own filter. Anything else, including several files of any kind, opens as a
  // recording with the filter given.
  if (files.size() == 1 && ext == ".lsp") {
    const std::string path = files.front().toStdString();
    RunOpen([path](Session& s) { pipeline::LoadProjectClick(s, path); });
  } else if (files.size() == 1 && ext == ".lfl") {
    OpenFiles(files, input::kFilterFrameList);
  } else {
    OpenFiles(files, filterIndex);
  }
}

// Only the three stage pages have a picture view. The Finalize and About pages give nullptr, which
// the zoom actions check before acting.
ImageView* TMainForm::CurrentView() const {
  switch (PageControl1->currentIndex()) {
    case kTabAlign: return Loaded_Image;
    case kTabStack: return findChild<ImageView*>("Stack_Image");
    case kTabWavelet: return findChild<ImageView*>("Process_Image");
    default: return nullptr;
  }
}

void TMainForm::OpenFiles(const QStringList& files, int filterIndex) {
  std::vector<std::string> names;
  for (const QString& f : files) names.push_back(f.toStdString());
  RunOpen([names, filterIndex](Session& s) {
    // Dropped files carry a negative index, and OpenDropped then works out what they are.
    // Otherwise the names and the filter go to OpenRecording together.
    if (filterIndex < 0) pipeline::OpenDropped(s, names);
    else pipeline::OpenRecording(s, {names, filterIndex});
  });
}

void TMainForm::RunOpen(std::function<void(Session&)> open) {
  // When RunStage does not start the stage, no handler is connected, so none is left waiting.
  if (!RunStage("Open", std::move(open))) return;
  // The connection is removed after its first emission. RecordingOpened runs only when that
  // emission is for "Open", whatever its success flag.
  connect(this, &TMainForm::StageFinished, this, [this](const QString& name, bool) {
    if (name == "Open") RecordingOpened();
  }, Qt::SingleShotConnection);
}

void TMainForm::ShowRecordingOfRun() {
  // Shows a session that a run has already brought forward, then emits StageFinished for each
  // later stage reached, so the pages update as though each had just finished.
  if (session_->AlignState < AlignStage::Opened) return;
  RecordingOpened();
  const AlignStage reached = session_->AlignState;
  // Aligned gives the Align signal; Stacked also gives the Limit signal.
  if (reached >= AlignStage::Aligned) emit StageFinished("Align", true);
  if (reached >= AlignStage::Stacked) emit StageFinished("Limit", true);
}

void TMainForm::RecordingOpened() {
  referenceName_.clear();  // opening ends the use of a loaded reference
  RefreshDarkFlat();
  // The title changes only once a recording is open.
  if (session_->AlignState >= AlignStage::Opened) setWindowTitle(QString::fromStdString(session_->WindowCaption));
  RefreshActiveOptions();
  // Change_TabPages computes what the selected tab needs for the new recording, and
  // ApplyTabOutcome carries it out.
  ApplyTabOutcome(pipeline::Change_TabPages(*session_, session_->SelectedTab));
  ShowPicture();
  points_->FillPointFileList();
  points_->Refresh();
  if (session_->Recording.SingleImage && session_->AlignState >= AlignStage::Stacked) {
    // A still opened or pasted is the stack: the pages show it as after Stack, and the
    // Wavelet page is where it is sharpened.
    emit StageFinished("Stack", true);
    Tab_pagesChange(kTabWavelet);
  }
}

void TMainForm::ShowFrame(int n) {
  // No frame is read while a stage is running or before a recording is open.
  if (running_ || session_->AlignState < AlignStage::Opened) return;
  try {
    // When the slider position holds the reference, ShowReferenceAtPosition shows it and returns
    // true. Otherwise the frame at that position is read into the preview. A failure is reported
    // in a message box.
    if (!align::ShowReferenceAtPosition(*session_, n)) align::ReadPreviewFrame(*session_, align::FrameAtPosition(*session_, n));
  } catch (const std::exception& e) {
    CALLMessagedlg(*session_, "Frame error", e.what());
  }
  // Also runs after an error, so the view shows whatever the work bitmap holds.
  ShowPicture();
}

void TMainForm::ShowPicture() {
  const Bitmap24& b = session_->Work.Bitmap;
  // Nothing is drawn before opening or while the work bitmap is empty.
  if (session_->AlignState < AlignStage::Opened || b.Empty()) return;
  const int pos = session_->Controls.Slider("PreviewSlider").Position;
  // Every point's residual motion over the frame shown, once the frames are aligned.
  if (session_->Controls.Checked("ShowAlignData") && session_->AlignState >= AlignStage::Tracked) {
    // The marks are drawn on a copy, so the work bitmap stays clean for the next redraw.
    Bitmap24 marked = b;
    align::DrawAlignData(*session_, align::FrameAtPosition(*session_, pos), marked);
    Loaded_Image->SetPicture(marked);
  } else {
    Loaded_Image->SetPicture(b);
  }
  FrameLabel->setText(QString::fromStdString(align::PreviewCaption(*session_, pos)));
  if (auto* sign = findChild<QWidget*>("UseFramesign"))
    sign->setStyleSheet(QString("background-color: #%1; border: 1px solid gray;").arg(align::FrameSignColour(*session_, pos), 6, 16, QChar('0')));
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  // Only drags that carry URLs are accepted, and none while a stage is running.
  if (!running_ && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  if (!files.isEmpty()) OpenFiles(files, -1);
  event->acceptProposedAction();
}


void TMainForm::LoadDarkFlatClick(bool dark) {
  if (running_) return;
  // kDarkFlatFilter holds description|pattern pairs, with patterns separated by ';'. Each pair
  // becomes a Qt filter "Description (p1 p2)". A trailing part without a partner is dropped.
  const QStringList parts = QString(pipeline::kDarkFlatFilter).split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i].trimmed() + " (" + parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ') + ")";
  QFileDialog dialog(this, dark ? "Load Darkframe" : "Load Flatfield");
  dialog.setObjectName("OpenDialog");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(filters);
  const std::string last = session_->KeyStore.Get("Files", "LastDarkFlattype", "BMP");
  // The stored type picks a 1-based filter entry: FTL 2, FIT 3, PNG 4, and BMP or anything else 1.
  // selectNameFilter takes the entry minus one.
  const int lastEntry = last == "FTL" ? 2 : last == "FIT" ? 3 : last == "PNG" ? 4 : 1;
  dialog.selectNameFilter(filters.value(lastEntry - 1));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::string file = dialog.selectedFiles().front().toStdString();
  const int byExtension = pipeline::DarkFlatEntryForExtension(file);
  // A recognised extension (a positive result) decides the entry. Otherwise the chosen filter's
  // 1-based position is used, which is 0 when its text is not found.
  const int entry = byExtension > 0 ? byExtension : static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  if (dark) pipeline::LoadDarkFrame(*session_, file, entry);
  else pipeline::LoadFlatField(*session_, file, entry);
  RefreshActiveOptions();
  RefreshDarkFlat();
}

void TMainForm::CreateDarkFlatClick(bool dark) {
  if (running_) return;
  // A dark frame or flat field is made by stacking the open recording, so a recording must be open
  // first.
  if (session_->AlignState < AlignStage::Opened) {
    CALLMessagedlg(*session_, dark ? "Create Darkframe" : "Create Flatfield",
                   dark ? "Open the dark recording (the lens covered) first" : "Open the flat recording (an evenly lit field) first");
    return;
  }
  // The stage runs the stack without alignment. Its report is not used afterwards.
  RunStage(dark ? "Create Darkframe" : "Create Flatfield", [](Session& s) {
    RunReport report;
    pipeline::StackWithoutAlignment(s, report);
  });
}

void TMainForm::RefreshDarkFlat() {
  const Controls& c = session_->Controls;
  // A dark frame or flat field counts as loaded when plane 1 of its planes is non-empty.
  const bool darkLoaded = !session_->DarkPlanes[1].Empty(), flatLoaded = !session_->FlatPlanes[1].Empty();
  // Rawdark depends on the dark frame, like UseDarkframe.
  const std::pair<const char*, bool> items[] = {{"UseDarkframe", darkLoaded}, {"UseFlatfield", flatLoaded}, {"Rawdark", darkLoaded}};
  for (const auto& [control, loaded] : items) {
    // The menu items are named after the control plus "Item", as BuildPages creates them. Each
    // mirrors the control's tick and is enabled only while its frame is loaded and no stage is
    // running.
    if (auto* item = findChild<QAction*>(QString(control) + "Item")) {
      item->setChecked(c.Checked(control));
      item->setEnabled(loaded && !running_);
    }
  }
  if (auto* raw = findChild<QWidget*>("Rawdark")) raw->setEnabled(darkLoaded);
  if (auto* use = findChild<QAction*>("UseReference")) {
    const Bitmap24& r = session_->Unfiltered_Reference_Image;
    // A realigned session's reference is the processed image, not a file.
    const QString name = referenceName_.isEmpty() && session_->UseReferenceActive ? Tr("processed image") : referenceName_;
    // Offered only after opening, when the stored reference has the recording's frame size and a
    // name to show.
    use->setEnabled(!running_ && session_->AlignState >= AlignStage::Opened && r.Width() == session_->FrameW &&
                    r.Height() == session_->FrameH && !name.isEmpty());
    use->setChecked(session_->UseReferenceActive);
    // Only the prefix goes through Tr; the text without a name is set as it stands.
    use->setText(!name.isEmpty() ? Tr("Reference:") + name : QString("USe Referenceframe"));
  }
  if (auto* menu = findChild<QMenu*>("FlatDarkReferenceMenu"))
    menu->menuAction()->setChecked(session_->DarkFlat.MenuTicked || session_->UseReferenceActive);
  RefreshActiveOptions();
}

void TMainForm::LoadReferenceClick() {
  if (running_ || session_->AlignState < AlignStage::Opened) return;
  const QString path = QFileDialog::getOpenFileName(this, "Load Referenceframe", QString(), "Bitmaps (*.bmp);;PNG (*.png);;JPG (*.jpg *.jpeg)");
  if (!path.isEmpty()) LoadReferenceFile(path);
}

bool TMainForm::LoadReferenceFile(const QString& path) {
  const bool used = align::LoadReferenceFrame(*session_, path.toStdString());
  // Only the file name is kept for the menu text. A refused file clears any earlier name, which
  // keeps UseReference disabled.
  referenceName_ = used ? QFileInfo(path).fileName() : QString();
  RefreshDarkFlat();
  // The frame at the slider is shown again, since the reference may be the frame at that position.
  ShowFrame(session_->Controls.Slider("PreviewSlider").Position);
  return used;
}

void TMainForm::UseReferenceClick(bool on) {
  if (running_) return;
  // Both cases are redrawn the same way: the menu text and enable state first, then the current
  // frame.
  align::UseReferenceFrame(*session_, on);
  RefreshDarkFlat();
  ShowFrame(session_->Controls.Slider("PreviewSlider").Position);
}

void TMainForm::ClipboardFrontClick() {
  // Converted to 3-byte BGR so each scan line can be copied straight into a Bitmap24 row. An empty
  // clipboard gives a null image, and the method returns.
  const QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_BGR888);
  if (image.isNull() || running_) return;
  Bitmap24 picture(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y)
    std::copy_n(image.constScanLine(y), picture.Stride(), picture.Row(y));
  // The picture is captured by value, so the stage works on its own copy.
  RunOpen([picture](Session& s) { pipeline::OpenClipboard(s, picture); });
}

}  // namespace lumivane
