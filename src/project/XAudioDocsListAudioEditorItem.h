#pragma once
// The audio editor of the documents list; the item holds the project's
// XAudioFileEditor and archives it whole under "audioFileEditor". Its
// source, and so its unique ID, is the editor's current player.

#include "project/XAudioDocsListItem.h"

class XAudioFileEditor;

class XAudioDocsListAudioEditorItem : public XAudioDocsListItem {
public:
  static constexpr const char kClassName[] = "XAudioDocsListAudioEditorItem";

  // initWithName: a new editor.
  explicit XAudioDocsListAudioEditorItem(const std::string& name);
  // initWithAudioEditor: named "AudioEditor".
  explicit XAudioDocsListAudioEditorItem(const Ref<XAudioFileEditor>& editor);

  Ref<XAudioFileEditor> audioFileEditor() const;
  void setAudioFileEditor(const Ref<XAudioFileEditor>& editor);
  Ref<XAudioGenerator> audioGenerator() const override;

  void encodeWithCoder(KeyedArchiver& coder) const override;
  static Ref<XAudioDocsListAudioEditorItem> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override {
    return {XAudioDocsListItem::kClassName, XOutlineViewListItem::kClassName};
  }

protected:
  XAudioDocsListAudioEditorItem() = default;
  ~XAudioDocsListAudioEditorItem() override;

private:
  Ref<XAudioFileEditor> audioFileEditor_;
};
