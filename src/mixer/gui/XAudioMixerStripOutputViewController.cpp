/*
 * Builds a strip's five bus buttons on first demand and ties them to an XAudioGeneratorGUI, which
 * is then given the strip's source. view() creates the root widget and fills it once; the buttons
 * are registered by bus number, 0 for the main one and 1 to 4 for the others, before awakeFromNib
 * runs. Setting a source forces that build first, so the buttons are in place when the source
 * arrives.
 */
#include "mixer/gui/XAudioMixerStripOutputViewController.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "core/ReportError.h"
#include "engine/XAudioGenerator.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XAudioGeneratorGUI.h"
#include "ui/editor/XStripArtwork.h"

namespace {
const QColor kTitleWhite = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);
}

XAudioMixerStripOutputViewController::XAudioMixerStripOutputViewController()
    : audioGeneratorGUI_(makeRef<XAudioGeneratorGUI>()) {}

XAudioMixerStripOutputViewController::~XAudioMixerStripOutputViewController() {
  // The source is released while the buttons still exist. If a parent widget has already deleted
  // the view, the pointer is null and the delete below does nothing.
  audioGeneratorGUI_->setAudioGenerator({});
  delete view_.data();
}

QWidget* XAudioMixerStripOutputViewController::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(QString::fromLatin1(kNibName));
    viewDidLoad();
  }
  return view_;
}

void XAudioMixerStripOutputViewController::viewDidLoad() {
  try {
    auto* outer = new QVBoxLayout(view_);
    outer->setContentsMargins(0, 0, 0, 0);
    backSquareContainer_ = new QWidget(view_);
    backSquareContainer_->setObjectName(QStringLiteral("backSquareContainer"));
    outer->addWidget(backSquareContainer_);
    auto* grid = new QGridLayout(backSquareContainer_);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    XStripArtwork::install();
    auto* main = new XToggleButton(backSquareContainer_);
    main->setTitle(QStringLiteral("L&R"));
    main->setObjectName(QStringLiteral("mainLRButton"));
    main->setTitleTextColor(kTitleWhite);
    XStripArtwork::setOnOffImages(main, "tastoBluDark01 104x20", "tastoBluDark02 104x20");
    grid->addWidget(main, 0, 0, 1, 2);
    audioGeneratorGUI_->setBusButton(0, main);
    for (uint32_t aux = 1; aux <= 4; ++aux) {
      auto* b = new XToggleButton(backSquareContainer_);
      b->setTitle(QStringLiteral("AUX %1").arg(aux));
      b->setObjectName(QStringLiteral("aux%1Button").arg(aux));
      setupAuxButton(b, aux % 2 == 1);
      // The four buttons fill two rows of two under the main one: aux 3 gives row 1 + 2 / 2 = 2
      // and column 2 % 2 = 0. Odd numbers thus stand on the left, matching the left-half image
      // chosen above.
      grid->addWidget(b, 1 + int(aux - 1) / 2, int(aux - 1) % 2);
      audioGeneratorGUI_->setBusButton(aux, b);
    }
    XBackSquareView::installBackSquareView(backSquareContainer_);
    audioGeneratorGUI_->awakeFromNib();
  } catch (const CXException& e) {
    // view_ is already set at this point, so a later view() returns what was built so far and does
    // not try again.
    ReportError("XAudioMixerStripOutputViewController viewDidLoad", e.GetCode());
  }
}

void XAudioMixerStripOutputViewController::setupAuxButton(XToggleButton* button, bool left) {
  if (!button) return;
  button->setTitleTextColor(kTitleWhite);
  if (left)
    XStripArtwork::setOnOffImages(button, "tastoBluHalfDarkL 52x20", "tastoBluHalfDarkON L 52x20");
  else
    XStripArtwork::setOnOffImages(button, "tastoBluHalfDarkR 52x20", "tastoBluHalfDarkON R 52x20");
}

void XAudioMixerStripOutputViewController::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  view();
  audioGeneratorGUI_->setAudioGenerator(source);
}
