/*
 * Keeps the outline groups' ordered child lists and passes the strip's source to the controllers
 * the items own. The output item forwards a source at once, while the effects item notes it as
 * pending and binds it later through bindAudioGenerator.
 */
#include "mixer/gui/XAudioMixerStripOptions.h"

#include <algorithm>

#include "engine/XAudioGenerator.h"
#include "mixer/gui/XAudioMixerStripFxViewController.h"
#include "mixer/gui/XAudioMixerStripOutputViewController.h"

void XAudioMixerStripOptionsRootItem::addChild(const Ref<XAudioMixerStripOptionsItem>& child) {
  if (child) children_.push_back(child);
}

void XAudioMixerStripOptionsRootItem::addChild(const Ref<XAudioMixerStripOptionsItem>& child, int64_t index) {
  if (!child) return;
  // With three children, an index of 5 or -1 becomes 3, which is the end position.
  if (index < 0 || index > int64_t(children_.size())) index = int64_t(children_.size());
  children_.insert(children_.begin() + index, child);
}

// Matches by address and drops the first match only, so a child added twice stays once; an unknown
// or null child changes nothing.
void XAudioMixerStripOptionsRootItem::removeChild(const XAudioMixerStripOptionsItem* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
  if (it != children_.end()) children_.erase(it);
}

XAudioMixerStripOptionsOutputItem::XAudioMixerStripOptionsOutputItem(const QString& name)
    : XAudioMixerStripOptionsItem(name), output_(makeRef<XAudioMixerStripOutputViewController>()) {}

XAudioMixerStripOptionsOutputItem::~XAudioMixerStripOptionsOutputItem() = default;

void XAudioMixerStripOptionsOutputItem::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  output_->setAudioGenerator(source);
}

XAudioMixerStripOptionsFxItem::XAudioMixerStripOptionsFxItem(const QString& name)
    : XAudioMixerStripOptionsItem(name), fx_(makeRef<XAudioMixerStripFxViewController>()) {}

XAudioMixerStripOptionsFxItem::~XAudioMixerStripOptionsFxItem() { fx_->releaseAudioSendManager(); }

XAudioMixerStripFxViewController* XAudioMixerStripOptionsFxItem::audioMixerStripFxViewController() {
  bindAudioGenerator();
  return fx_.get();
}

QWidget* XAudioMixerStripOptionsFxItem::view() const { return fx_->view(); }

bool XAudioMixerStripOptionsFxItem::viewLoaded() const { return fx_->isViewLoaded(); }

void XAudioMixerStripOptionsFxItem::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  source_ = source;
  bindPending_ = true;
  // Loading is tested first because view() would build the view. While the table is hidden,
  // setting source A and then B binds only B.
  if (fx_->isViewLoaded() && fx_->view()->isVisible()) bindAudioGenerator();
}

void XAudioMixerStripOptionsFxItem::bindAudioGenerator() const {
  if (!bindPending_) return;
  // Cleared before the calls below, so a nested call returns at once.
  bindPending_ = false;
  fx_->view();
  // Passes a null source if the weakly held one has gone since it was set.
  fx_->setAudioGenerator(source_.lock());
}

void XAudioMixerStripOptionsFxItem::setFxViewTableHidden(bool hidden) { fx_->setTableViewHidden(hidden); }
