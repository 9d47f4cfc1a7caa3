/*
 * Builds the dialog's widgets in code, presets them from a recorder and reads them back when the
 * dialog finishes. The static run function drives it: it creates the panel, gives it the recorder
 * and owner, and then either opens it and lets the finished signal do the rest, or blocks in
 * exec(). Both paths end in the same startNewFile step, which locks the weak recorder reference
 * and passes on the three values. The combo boxes and the conversion functions share index order,
 * so items, labels and kBitDepths must change together.
 */
#include "mixer/gui/XNewRecordingSettingsPanel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "mixer/XAudioFileRecorder.h"
#include "ui/controls/XBackSquareView.h"

namespace {
// Indexed by the bit-depth combo's row, so the order must match the labels added in the
// constructor and the results of bitDepthIndex. Float is told from 32-bit integer by its sign: row
// 3 gives 32, row 4 gives -32.
constexpr int32_t kBitDepths[] = {8, 16, 24, 32, -32};
}

Ref<XAudioFileRecorder> XNewRecordingSettingsPanel::audioFileRecorder() const { return audioFileRecorder_.lock(); }

XNewRecordingSettingsPanel::XNewRecordingSettingsPanel(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("XNewRecordingSettingsPanel"));
  setWindowTitle(QStringLiteral("New Recording"));
  auto* column = new QVBoxLayout(this);
  auto container = [&](const char* name) {
    auto* c = new QWidget(this);
    c->setObjectName(QString::fromLatin1(name));
    column->addWidget(c);
    return c;
  };
  container1_ = container("container1");
  auto* nameRow = new QHBoxLayout(container1_);
  nameRow->addWidget(new QLabel(QStringLiteral("File name:")));
  fileName_ = new QLineEdit;
  fileName_->setObjectName(QStringLiteral("fileName"));
  nameRow->addWidget(fileName_, 1);

  container2_ = container("container2");
  auto* format = new QFormLayout(container2_);
  stereoMono_ = new QComboBox;
  stereoMono_->setObjectName(QStringLiteral("stereoMono"));
  // The item data, not the row, is the mix mode given to the recorder: "Mono (Left)" sits in row 2
  // but stands for mode 3.
  stereoMono_->addItem(QStringLiteral("Stereo"), 1);
  stereoMono_->addItem(QStringLiteral("Mono (L + R)"), 2);
  stereoMono_->addItem(QStringLiteral("Mono (Left)"), 3);
  stereoMono_->addItem(QStringLiteral("Mono (Right)"), 4);
  bitDepth_ = new QComboBox;
  bitDepth_->setObjectName(QStringLiteral("bitDepth"));
  for (const char* t : {"8 bit", "16 bit", "24 bit", "32 bit", "32 bit float"})
    bitDepth_->addItem(QString::fromLatin1(t));
  format->addRow(QStringLiteral("Channels:"), stereoMono_);
  format->addRow(QStringLiteral("Bit depth:"), bitDepth_);

  container3_ = container("container3");
  auto* buttons = new QHBoxLayout(container3_);
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("cancelButton"));
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  connect(ok, &QPushButton::clicked, this, [this] { okButton(); });
  connect(cancel, &QPushButton::clicked, this, [this] { cancelButton(); });
  // Runs last because it styles the three containers, which must exist by then.
  windowDidLoad();
}

void XNewRecordingSettingsPanel::windowDidLoad() {
  // A panel dismissed without either button, by Escape for instance, therefore still answers
  // kCancel.
  response_ = kCancel;
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f));
  p.setColor(QPalette::WindowText, QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
  setPalette(p);
  setAutoFillBackground(true);
  for (QWidget* c : {container1_.data(), container2_.data(), container3_.data()})
    XBackSquareView::installBackSquareView(c);
}

// Inverse of kBitDepths. A depth with no row of its own shows as 24 bit: 20 gives row 2, which
// newBitDepth would then read back as 24.
int XNewRecordingSettingsPanel::bitDepthIndex(int32_t bitDepth) {
  switch (bitDepth) {
    case 8: return 0;
    case 16: return 1;
    case 32: return 3;
    case -32: return 4;
    default: return 2;
  }
}

void XNewRecordingSettingsPanel::setAudioFileRecorder(const Ref<XAudioFileRecorder>& recorder) {
  audioFileRecorder_ = recorder;
  // Without a recorder the fields keep their initial state: an empty name and the first row of
  // each combo, Stereo and 8 bit.
  if (!recorder) return;
  fileName_->setText(QString::fromStdString(recorder->recFileName()));
  const int32_t mode = recorder->mixMode();
  // Modes outside 2 to 4 select Stereo, so findData always finds a row: mode 4 gives row 3, mode 9
  // gives row 0.
  stereoMono_->setCurrentIndex(stereoMono_->findData(mode >= 2 && mode <= 4 ? mode : 1));
  bitDepth_->setCurrentIndex(bitDepthIndex(recorder->bitDepth()));
}

void XNewRecordingSettingsPanel::okButton() {
  response_ = kOK;
  // The result code depends on how the panel runs: kOK for a sheet, 1 for exec(). Each branch of
  // the run function tests only its own code, so the two places must stay in step.
  if (ownerWindow_)
    done(int(kOK));
  else
    done(1);
}

void XNewRecordingSettingsPanel::cancelButton() {
  response_ = kCancel;
  if (ownerWindow_)
    done(int(kCancel));
  else
    done(0);
}

std::string XNewRecordingSettingsPanel::newFileName() const {
  const QString text = fileName_ ? fileName_->text() : QString();
  return text.isEmpty() ? std::string("Untitled") : text.toStdString();
}

int32_t XNewRecordingSettingsPanel::newBitDepth() const {
  const int i = bitDepth_ ? bitDepth_->currentIndex() : -1;
  // With no row selected the index is -1 and the answer is 16.
  return i >= 0 && i < int(std::size(kBitDepths)) ? kBitDepths[i] : 16;
}

int32_t XNewRecordingSettingsPanel::newMixMode() const {
  const int i = stereoMono_ ? stereoMono_->currentIndex() : -1;
  return i >= 0 ? stereoMono_->itemData(i).toInt() : 1;
}

XNewRecordingSettingsPanel* XNewRecordingSettingsPanel::runXNewRecordingSettingsPanel(
    QWidget* ownerWindow, const Ref<XAudioFileRecorder>& recorder) {
  try {
    QWidget* owner = ownerWindow ? ownerWindow->window() : nullptr;
    auto* panel = new XNewRecordingSettingsPanel(owner);
    panel->setAudioFileRecorder(recorder);
    panel->setOwnerWindow(owner);
    auto startNewFile = [](XNewRecordingSettingsPanel* p) {
      // For a sheet this runs from the finished signal, after the enclosing try block has been
      // left, so it needs a handler of its own.
      try {
        if (Ref<XAudioFileRecorder> r = p->audioFileRecorder())
          r->doNewFile(p->newFileName(), p->newBitDepth(), p->newMixMode());
      } catch (const CXException& e) {
        ReportError("runXNewRecordingSettingsPanel", e.GetCode());
      }
    };
    if (owner) {
      panel->setWindowModality(Qt::WindowModal);
      panel->setAttribute(Qt::WA_DeleteOnClose);
      // The panel is also the connection's context object, so the handler cannot outlive it. Any
      // code but kOK, including the 0 of a plain reject, starts nothing.
      QObject::connect(panel, &QDialog::finished, panel, [panel, startNewFile](int code) {
        panel->hide();
        if (code == int(kOK)) startNewFile(panel);
      });
      panel->open();
      return panel;
    }
    panel->setWindowModality(Qt::ApplicationModal);
    const int code = panel->exec();
    panel->hide();
    if (code == 1) startNewFile(panel);
    delete panel;
  } catch (const CXException& e) {
    ReportError("runXNewRecordingSettingsPanel", e.GetCode());
  }
  return nullptr;
}
