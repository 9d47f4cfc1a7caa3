#pragma once
// The documents outline: the kit's outline view over the rows the person
// sees, with the list's cells and buttons, drops of audio files and of the
// list's own items, and drags of audio-file items out of it.
//
// Main thread only.

#include <QMimeData>
#include <memory>

#include "ui/controls/XOutlineViewControllerOutlineView.h"

class XAudioDocsListCellDelegate;
class XAudioDocsListController;
class XAudioDocsListOutlineModel;

class XAudioDocsListOutlineView : public XOutlineViewControllerOutlineView {
public:
  explicit XAudioDocsListOutlineView(QWidget* parent = nullptr);
  ~XAudioDocsListOutlineView() override;

  void attachOutlineController(XOutlineViewListController* controller, QAbstractItemModel* model) override;
  XAudioDocsListOutlineModel* outlineModel() const { return outlineModel_.get(); }
  XAudioDocsListCellDelegate* cellDelegate() const { return cellDelegate_.get(); }
  XAudioDocsListController* docsList() const;

  // Where a drop at the point lands: the item (null: the outline as a
  // whole) and the child index (-1: onto the item).
  void dropTargetAt(const QPoint& viewportPos, CfObject** item, int64_t* childIndex) const;
  // The drag data of the selected audio-file items; null when none is selected.
  QMimeData* mimeDataForSelection() const;

protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void startDrag(Qt::DropActions supportedActions) override;

private:
  bool isOwnDrag(const QMimeData* data, QObject* source) const;
  Qt::DropAction validate(const QMimeData* data, QObject* source, const QPoint& pos) const;

  std::unique_ptr<XAudioDocsListOutlineModel> outlineModel_;
  std::unique_ptr<XAudioDocsListCellDelegate> cellDelegate_;
};
