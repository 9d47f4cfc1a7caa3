#pragma once
// The data of a drag of the documents list's audio-file items. Receivers in
// the project window take the items from the list; any other receiver asks
// for text/uri-list, and only then are the files written, in the editor's
// export type, into a temporary folder that lives as long as the data.
//
// Main thread only.

#include <QMimeData>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "platform/corefoundation/CfRef.h"

class CfURL;
class XAudioDocsListAudioFileItem;

class XAudioDocsListDragMimeData : public QMimeData {
public:
  explicit XAudioDocsListDragMimeData(std::vector<Ref<XAudioDocsListAudioFileItem>> items);
  ~XAudioDocsListDragMimeData() override;

  const std::vector<Ref<XAudioDocsListAudioFileItem>>& items() const { return items_; }
  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;

  // Writes each item's file into the folder under a name made from the
  // item's name that stays inside the folder and replaces nothing; the
  // files written, in order (a file that fails is left out).
  static std::vector<Ref<CfURL>> writeItemsIntoFolder(const std::vector<Ref<XAudioDocsListAudioFileItem>>& items,
                                                      const CfURL* folder);

protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
  std::vector<Ref<XAudioDocsListAudioFileItem>> items_;
  mutable std::unique_ptr<QTemporaryDir> folder_;
  mutable QByteArray uriList_;
};
