#pragma once
// The product's delegate: its interface names, the documents list's item
// kinds, and files that join the current (or a new untitled) project.

#include "app/BREVAppDelegate.h"

class BrevaneAppDelegate : public BREVAppDelegate {
public:
  BrevaneAppDelegate();

protected:
  // Joins the current project, or a new untitled one; the documents list
  // decides whether it takes the file.
  bool openNonProjectFile(const std::string& path) override;
};
