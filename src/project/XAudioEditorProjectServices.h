#pragma once
// The editor views' link to the project and the documents list of their
// source. install() puts the one instance in place (start-up and the tests'
// set-up).

#include "ui/controls/model/XAudioEditorProjectLink.h"

class XAudioEditorProjectServices final : public XAudioEditorProjectLink {
public:
  bool presentError(const XAudioGenerator& source, const XError& error) override;
  bool keyDown(const XAudioGenerator& source, const CfRef& sender, const XKeyEvent& event) override;
  Ref<XAudioFileFactory> currentAudioProjectFactory() const override;
  void shareDocsList(XAudioGenerator& to, const XAudioGenerator& from) override;
  Ref<CfURL> importedAudioFileByItemName(const XAudioGenerator& source, const Ref<CfString>& name) override;
  Ref<CfArray> currentlyDraggedObjects(const XAudioGenerator& source) const override;
  std::vector<Ref<CfURL>> acceptableURLsFromPasteboard(const QMimeData* data) const override;
  bool isValidAudioFileItem(const CfObject* object) const override;
  OSStatus loadItemIntoAudioFileEditor(const XAudioGenerator& source, const CfRef& item) override;

  static void install() noexcept;
};
