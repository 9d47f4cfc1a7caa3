#pragma once
// The fade strip's view controller: the attack-hold-decay one's behaviour
// with a fade strip in its strip property.

#include "ui/editor/XAudioGeneratorWithAHDEnvViewController.h"

class XAudioGeneratorWithFadeEnvViewController : public XAudioGeneratorWithAHDEnvViewController {
public:
  using XAudioGeneratorWithAHDEnvViewController::XAudioGeneratorWithAHDEnvViewController;
};
