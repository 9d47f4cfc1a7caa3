/*
 * Builds the insert-silence sheet and keeps two readings of one frame count in step. The base
 * class holds the count, and setNumOfFrames() stores it there and then rewrites both labels.
 * textControlDone() turns typed frames or typed time into frames and goes through the same setter,
 * while textControlStringValue() supplies the current value to a field.
 */
#include "ui/editor/XAudioFilePlayerInsertSilenceSheetDLG.h"

#include <QGridLayout>
#include <QLabel>
#include <cmath>

#include "core/XAppGlobals.h"
#include "core/XUtilities.h"
#include "players/XAudioFilePlayer.h"
#include "ui/editor/XProcessingSheetWindow.h"

XAudioFilePlayerInsertSilenceSheetDLG::XAudioFilePlayerInsertSilenceSheetDLG() = default;

XAudioFilePlayerInsertSilenceSheetDLG::~XAudioFilePlayerInsertSilenceSheetDLG() = default;

void XAudioFilePlayerInsertSilenceSheetDLG::windowDidLoad() {
  XProcessingSheetWindow::paintBackground(window(), 0.2f);
  const float white = XAppGlobals::appWindowBackWhiteFactor();
  const std::vector<QWidget*> containers = window()->addContainers(2, QColor::fromRgbF(white, white, white, 1.0f));
  auto* grid = new QGridLayout(containers[0]);
  auto field = [&](const char* name) {
    auto* f = new XTextControl(containers[0]);
    f->setObjectName(QString::fromLatin1(name));
    f->setTitleTextColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
    // The sheet answers for both fields, so the delegate methods below compare pointers to tell
    // them apart.
    f->setTextControlDelegate(this);
    return f;
  };
  auto text = [&](const char* name) {
    auto* l = new QLabel(containers[0]);
    l->setObjectName(QString::fromLatin1(name));
    return l;
  };
  destFrameLengthText_ = text("destFrameLengthText");
  destFrameLength_ = field("destFrameLength");
  destTimeLengthText_ = text("destTimeLengthText");
  destTimeLength_ = field("destTimeLength");
  // Each field lies over the text it edits.
  grid->addWidget(new QLabel(QStringLiteral("Silence length (frames):"), containers[0]), 0, 0);
  grid->addWidget(destFrameLengthText_, 0, 1);
  grid->addWidget(destFrameLength_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Silence length (time):"), containers[0]), 1, 0);
  grid->addWidget(destTimeLengthText_, 1, 1);
  grid->addWidget(destTimeLength_, 1, 1);
  // The count stays the same; the call fills the labels, which a setter call made before loading
  // skips.
  setNumOfFrames(numOfFrames());
}

double XAudioFilePlayerInsertSilenceSheetDLG::fileSampleRate() const {
  Ref<XAudioFilePlayer> p = audioFilePlayer();
  // Without a player the rate is 0, so a typed time comes to 0 frames and textControlDone() keeps
  // the old length.
  return p ? p->audioFileSampleRate() : 0.0;
}

QString XAudioFilePlayerInsertSilenceSheetDLG::timeText() const {
  return QString::fromStdString(XUtilities::framesToTime(static_cast<int64_t>(numOfFrames()), fileSampleRate()));
}

void XAudioFilePlayerInsertSilenceSheetDLG::setNumOfFrames(uint64_t frames) {
  // The base class has to store the count first, because timeText() reads it back through
  // numOfFrames().
  XAudioFilePlayerInsertSilenceDLG::setNumOfFrames(frames);
  // The labels do not exist before the window is loaded.
  if (!isWindowLoaded()) return;
  const QString count = QString::asprintf("%llu", static_cast<unsigned long long>(frames));
  destFrameLengthText_->setText(count);
  destTimeLengthText_->setText(timeText());
}

int64_t XAudioFilePlayerInsertSilenceSheetDLG::textControlType(XTextControl* field) {
  return field && field == destTimeLength_.data() ? XTextControl::kTimeType : XTextControl::kIntegerType;
}

std::optional<QString> XAudioFilePlayerInsertSilenceSheetDLG::textControlStringValue(XTextControl* field) {
  if (field && field == destTimeLength_.data()) return timeText();
  if (field && field == destFrameLength_.data())
    return QString::asprintf("%llu", static_cast<unsigned long long>(numOfFrames()));
  // An unknown field gets an empty string, which is still a value and not an empty optional.
  return QString();
}

void XAudioFilePlayerInsertSilenceSheetDLG::textControlDone(XTextControl* field, const QString& stringValue) {
  double frames = 0.0;
  if (field && field == destFrameLength_.data()) {
    // Text that does not parse gives 0 and is turned away below.
    frames = stringValue.trimmed().toDouble();
  } else if (field && field == destTimeLength_.data()) {
    // Milliseconds times rate over 1000: 1500 ms at 44100 Hz gives 66150 frames.
    frames = double(XUtilities::timeToMSecs(stringValue.toStdString())) * fileSampleRate() / 1000.0;
  } else {
    return;
  }
  // Negative or not a number: no frames, which leaves the length as it was.
  if (!std::isfinite(frames) || frames < 1.0) {
    // Setting the old count again rewrites both labels. Fractions such as 0.5 also land here, as
    // they are below one frame.
    setNumOfFrames(numOfFrames());
    return;
  }
  // The cast drops the fraction: 2.9 frames become 2.
  setNumOfFrames(static_cast<uint64_t>(frames));
}
