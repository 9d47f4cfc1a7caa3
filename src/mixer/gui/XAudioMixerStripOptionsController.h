#pragma once
// The data source and delegate of a strip's options outline: two groups,
// "Outputs" with the routing view and "Effects" with the insert table, in
// an item model whose group rows draw as the kit's root rows and whose item
// rows host the items' views. It adds nothing to the source: opening a group
// only shows its view.
//
// Main thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "mixer/gui/XAudioMixerStripOptions.h"

class QAbstractItemModel;
class QModelIndex;
class QTreeView;
class XAudioGenerator;

class XAudioMixerStripOptionsController : public CfObject {
public:
  // The outline's row height; a group row is 5 points taller.
  static constexpr int kOutlineRowHeight = 25;
  static constexpr double kGroupHeight = 30, kOutputItemHeight = 78, kFxItemHeight = 464;
  static constexpr int kOutputRowHeight = 74, kFxRowHeight = 464;

  // The standard content: "Outputs" (type 1) with its output item, then
  // "Effects" (type 2) with its effects item.
  XAudioMixerStripOptionsController();

  const std::vector<Ref<XAudioMixerStripOptionsRootItem>>& itemArray() const { return itemArray_; }
  // The first item of the type-1 and of the type-2 group get the source.
  void setAudioGenerator(const Ref<XAudioGenerator>& source);
  Ref<XAudioMixerStripOptionsRootItem> rootItemByType(int32_t type) const;
  void addItem(int32_t type, const Ref<XAudioMixerStripOptionsItem>& item);
  void removeItem(int32_t type, const XAudioMixerStripOptionsItem* item);
  // Drops the first group; the caller reloads the outline.
  void removeOutputOptions();
  // The height an object adds to the strip's container: a group 30, an
  // output item 78, an effects item 464, anything else (null) 0.
  static double itemHeight(const CfObject* item);
  // The row height the outline is told for an object.
  static int rowHeight(const CfObject* item);

  // Becomes the outline's model and delegate; the items' views become the
  // item rows' widgets.
  void attachOutline(QTreeView* outline);
  // Rebuilds the rows from the groups and places the items' views again.
  void reloadData();
  QAbstractItemModel* model() const;
  // The object of a row of the outline, null for none.
  CfObject* itemAt(const QModelIndex& index) const;
  QModelIndex indexOf(const CfObject* item) const;

protected:
  ~XAudioMixerStripOptionsController() override;

private:
  class Model;
  class Delegate;
  void placeItemViews();
  void takeBackItemViews();
  // Lays each cell over its row, hidden while its group is shut.
  void layoutItemViews();

  std::vector<Ref<XAudioMixerStripOptionsRootItem>> itemArray_;
  std::unique_ptr<Model> model_;
  std::unique_ptr<Delegate> delegate_;
  QPointer<QTreeView> outline_;
  std::unique_ptr<QObject> follower_;
  std::vector<std::pair<QPointer<QWidget>, const CfObject*>> cells_;
};
