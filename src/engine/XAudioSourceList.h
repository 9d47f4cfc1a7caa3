#pragma once
// What a sound source asks of the documents list that holds it: to rename
// its item, and whether a strip of the list is soloed. The documents list
// implements it and installs the cast from its own class at start-up (the
// tests in their set-up); with no cast a source follows no list.

#include "platform/corefoundation/CfRef.h"

class CfString;
class XAudioDocsListController;
class XAudioGenerator;

class XAudioSourceList {
public:
  virtual ~XAudioSourceList() = default;
  virtual bool renameItemByAudioGenerator(XAudioGenerator* source, const Ref<CfString>& newName) = 0;
  // Audio thread: an atomic read.
  virtual bool hasAStripSoloON() const noexcept = 0;

  using Cast = XAudioSourceList* (*)(XAudioDocsListController* list) noexcept;
  static void installCast(Cast cast) noexcept;
  // Null for a null list or with no cast installed.
  static XAudioSourceList* of(XAudioDocsListController* list) noexcept;
};
