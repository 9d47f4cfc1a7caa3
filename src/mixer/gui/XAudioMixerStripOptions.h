#pragma once
// The model of a strip's options outline: groups ("Outputs", "Effects") and
// the items under them, each item owning the view controller it shows (the
// routing view, the insert table). The groups answer the heights the strip
// adds up to size the outline's container.
//
// Main thread only.

#include <QString>
#include <vector>

#include "platform/corefoundation/CfRef.h"

class QWidget;
class XAudioGenerator;
class XAudioMixerStripFxViewController;
class XAudioMixerStripOutputViewController;

class XAudioMixerStripOptionsItem : public CfObject {
public:
  XAudioMixerStripOptionsItem() = default;
  explicit XAudioMixerStripOptionsItem(const QString& name) : name_(name) {}

  const QString& name() const { return name_; }
  void setName(const QString& name) { name_ = name; }
  virtual void setAudioGenerator(const Ref<XAudioGenerator>&) {}

protected:
  ~XAudioMixerStripOptionsItem() override = default;

private:
  QString name_;
};

class XAudioMixerStripOptionsRootItem : public CfObject {
public:
  enum : int32_t { kOutputsType = 1, kEffectsType = 2 };

  XAudioMixerStripOptionsRootItem() = default;
  XAudioMixerStripOptionsRootItem(const QString& name, int32_t type) : name_(name), type_(type) {}

  const QString& name() const { return name_; }
  int32_t type() const noexcept { return type_; }
  const std::vector<Ref<XAudioMixerStripOptionsItem>>& children() const { return children_; }
  void addChild(const Ref<XAudioMixerStripOptionsItem>& child);
  // Appends for an index past the end or negative.
  void addChild(const Ref<XAudioMixerStripOptionsItem>& child, int64_t index);
  void removeChild(const XAudioMixerStripOptionsItem* child);

protected:
  ~XAudioMixerStripOptionsRootItem() override = default;

private:
  QString name_;
  int32_t type_ = 0;
  std::vector<Ref<XAudioMixerStripOptionsItem>> children_;
};

// Shows the source's bus routing.
class XAudioMixerStripOptionsOutputItem : public XAudioMixerStripOptionsItem {
public:
  explicit XAudioMixerStripOptionsOutputItem(const QString& name);
  XAudioMixerStripOutputViewController* audioMixerStripOutputViewController() const { return output_.get(); }
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;

protected:
  ~XAudioMixerStripOptionsOutputItem() override;

private:
  Ref<XAudioMixerStripOutputViewController> output_;
};

// Shows the source's insert table. The table is made and bound to the source
// when it shows (its group open) or is asked for: a strip whose Effects stay
// closed makes neither its view nor its insert rows.
class XAudioMixerStripOptionsFxItem : public XAudioMixerStripOptionsItem {
public:
  explicit XAudioMixerStripOptionsFxItem(const QString& name);
  // The insert table, bound to the source first.
  XAudioMixerStripFxViewController* audioMixerStripFxViewController();
  // The table's view, bound or not; made when first asked for.
  QWidget* view() const;
  bool viewLoaded() const;
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  // Binds the table to the source last set, once.
  void bindAudioGenerator() const;
  void setFxViewTableHidden(bool hidden);

protected:
  ~XAudioMixerStripOptionsFxItem() override;

private:
  Ref<XAudioMixerStripFxViewController> fx_;
  WeakRef<XAudioGenerator> source_;
  mutable bool bindPending_ = false;
};
