/*
 * Lays out the resample sheet's two ways of giving a rate and its quality list, and keeps them in
 * step with the values held by the dialog base class. windowDidLoad first fills the widgets from
 * those values and only then connects their signals, so filling them does not call the setters. A
 * typed rate takes another path: this class is the text control's delegate, supplies the text to
 * edit and receives the result in textControlDone.
 */
#include "ui/editor/XAudioFileProcessorResampleSheetDLG.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QVBoxLayout>

#include "core/XAppGlobals.h"
#include "ui/editor/XProcessingSheetWindow.h"
#include "ui/controls/XControlNames.h"

XAudioFileProcessorResampleSheetDLG::XAudioFileProcessorResampleSheetDLG() = default;

XAudioFileProcessorResampleSheetDLG::~XAudioFileProcessorResampleSheetDLG() = default;

void XAudioFileProcessorResampleSheetDLG::windowDidLoad() {
  XProcessingSheetWindow::paintBackground(window(), 0.0f);
  auto* layout = new QVBoxLayout(window()->contentView());
  auto* container = new QWidget(window()->contentView());
  container->setObjectName(QStringLiteral("container"));
  layout->addWidget(container);
  const float white = XAppGlobals::appWindowBackWhiteFactor();
  const std::vector<QWidget*> containers = window()->addContainers(2, QColor::fromRgbF(white, white, white, 1.0f));
  auto* grid = new QGridLayout(containers[0]);
  usePresetList_ = new QRadioButton(QStringLiteral("Sample rate:"), containers[0]);
  usePresetList_->setObjectName(QStringLiteral("usePresetList"));
  useFreeList_ = new QRadioButton(QStringLiteral("Other rate (Hz):"), containers[0]);
  useFreeList_->setObjectName(QStringLiteral("useFreeList"));
  auto* pair = new QButtonGroup(containers[0]);
  pair->addButton(usePresetList_);
  pair->addButton(useFreeList_);
  presetSampleRateValue_ = new QComboBox(containers[0]);
  presetSampleRateValue_->setObjectName(QStringLiteral("presetSampleRateValue"));
  for (int64_t rate : kPresetRates) presetSampleRateValue_->addItem(QStringLiteral("%1 Hz").arg(rate));
  sampleRateValueText_ = new QLabel(containers[0]);
  sampleRateValueText_->setObjectName(QStringLiteral("sampleRateValueText"));
  sampleRateValueCntrl_ = new XTextControl(containers[0]);
  sampleRateValueCntrl_->setObjectName(QStringLiteral("sampleRateValueCntrl"));
  grid->addWidget(usePresetList_, 0, 0);
  grid->addWidget(presetSampleRateValue_, 0, 1);
  grid->addWidget(useFreeList_, 1, 0);
  // The field lies over the text it edits.
  grid->addWidget(sampleRateValueText_, 1, 1);
  grid->addWidget(sampleRateValueCntrl_, 1, 1);
  XControlNames::nameAfter(useFreeList_->text(), {sampleRateValueCntrl_});
  auto* qualityRow = new QGridLayout(containers[1]);
  qualityRow->addWidget(new QLabel(QStringLiteral("Quality:"), containers[1]), 0, 0);
  quality_ = new QComboBox(containers[1]);
  quality_->setObjectName(QStringLiteral("quality"));
  for (int64_t q = kLowestQuality; q <= kBestQuality; ++q)
    quality_->addItem(QString::fromLatin1(qualityName(q).data(), qsizetype(qualityName(q).size())));
  qualityRow->addWidget(quality_, 0, 1);

  (XAudioFileProcessorResampleDLG::usePresetList() ? usePresetList_ : useFreeList_)->setChecked(true);
  showFreeRate();
  // Indices 0 to 7 select a preset; anything else shows an empty choice. The connection below
  // stores the reverse: list index -1 is kept as 8, which comes back here as -1.
  presetSampleRateValue_->setCurrentIndex(presetIndex() >= 0 && presetIndex() < 8 ? int(presetIndex()) : -1);
  // The quality serves as the list index unchanged, and the index as the quality in the connection
  // below, which fits only while the list starts at quality 0.
  quality_->setCurrentIndex(int(algorithmQuality()));
  sampleRateValueCntrl_->setTextControlDelegate(this);

  // One connection is enough: the buttons exclude each other, so choosing the free rate switches
  // this one off and calls setUsePresetList(false).
  QObject::connect(usePresetList_, &QRadioButton::toggled, usePresetList_, [this](bool on) { setUsePresetList(on); });
  QObject::connect(presetSampleRateValue_, &QComboBox::currentIndexChanged, presetSampleRateValue_,
                   [this](int index) { setPresetIndex(index < 0 ? 8 : index); });
  QObject::connect(quality_, &QComboBox::currentIndexChanged, quality_,
                   [this](int index) { setAlgorithmQuality(std::min<int64_t>(index, kBestQuality)); });
}

void XAudioFileProcessorResampleSheetDLG::showFreeRate() {
  const QString shown = QString::asprintf("%ld", static_cast<long>(sampleRateValue()));
  sampleRateValueText_->setText(shown);
}

std::optional<QString> XAudioFileProcessorResampleSheetDLG::textControlStringValue(XTextControl* field) {
  if (field && field == sampleRateValueCntrl_.data())
    return QString::asprintf("%ld", static_cast<long>(sampleRateValue()));
  return QString();
}

void XAudioFileProcessorResampleSheetDLG::textControlDone(XTextControl* field, const QString& stringValue) {
  // The null test matters because the QPointer turns null when its control is destroyed, and a
  // null field would then match it.
  if (!field || field != sampleRateValueCntrl_.data()) return;
  // A rate past the highest is refused: the field shows the rate kept.
  setSampleRateValue(stringValue.trimmed().toLongLong());
  // The text is read back from the stored rate, not from what was typed: text that is no whole
  // number, such as 44.1k, parses as 0, and the setter decides what is kept.
  showFreeRate();
}
