#include "ui/editor/XAudioGeneratorEnvelopeGUI.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "dsp/XEnvelope.h"
#include "dsp/XEnvelopeStage.h"
#include "engine/XAudioGenerator.h"

XAudioGeneratorEnvelopeGUI::~XAudioGeneratorEnvelopeGUI() {
  for (auto& c : controls_) delete c.data();
}

void XAudioGeneratorEnvelopeGUI::setControlsParent(QWidget* parent) { parent_ = parent; }

void XAudioGeneratorEnvelopeGUI::placeEnvelopeCntrlsInFrame() { placeEnvelopeCntrlsInFrame(frame_); }

void XAudioGeneratorEnvelopeGUI::placeEnvelopeCntrlsInFrame(const QRect& frame) {
  try {
    frame_ = frame;
    struct Point {
      double frame, gain;
    };
    std::vector<Point> points;
    Ref<XAudioGenerator> s = audioGenerator();
    Ref<XEnvelope> env = s ? s->ampEnvelope() : Ref<XEnvelope>();
    const double n = s ? double(s->numOfFrames()) : 0;
    if (env) {
      const uint64_t count = env->numOfEnvelopeStages();
      for (uint64_t i = 0; i < count; ++i) {
        Ref<XEnvelopeStage> st = env->envelopeStageByIndex(i);
        if (!st) continue;
        points.push_back({double(st->stageFrameOffset()), st->stageStartValue()});
        if (i + 1 == count) points.push_back({double(st->stageFrameOffset()) + double(st->stageLength()), st->stageEndValue()});
      }
    }
    while (controls_.size() > points.size()) {
      delete controls_.back().data();
      controls_.pop_back();
    }
    while (controls_.size() < points.size() && parent_) {
      auto* h = new QWidget(parent_);
      h->setAttribute(Qt::WA_StyledBackground, true);
      h->setStyleSheet("background: white; border: 1px solid black;");
      h->resize(kHandleSize, kHandleSize);
      h->show();
      controls_.emplace_back(h);
    }
    for (size_t i = 0; i < controls_.size(); ++i) {
      if (!controls_[i]) continue;
      const double x = n > 0 ? frame.x() + points[i].frame / n * frame.width() : frame.x();
      const double y = frame.y() + (1.0 - std::clamp(points[i].gain, 0.0, 1.0)) * frame.height();
      controls_[i]->move(int(std::trunc(x)) - kHandleSize / 2, int(std::trunc(y)) - kHandleSize / 2);
      controls_[i]->raise();
    }
  } catch (const CXException& e) {
    ReportError("XAudioGeneratorEnvelopeGUI placeEnvelopeCntrlsInFrame", e.GetCode());
  }
}
