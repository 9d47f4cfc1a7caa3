#pragma once
// The application's project document: only its menu validation differs.

#include "project/XAudioProjectDocument.h"

class XBrevaneAudioProjectDocument : public XAudioProjectDocument {
public:
  // Cut, copy and paste as the project document has them; every other
  // command goes to the project document.
  bool validateMenuItem(const std::string& action, bool* hidden = nullptr) const override;
};
