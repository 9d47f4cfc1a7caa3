#pragma once
// Binds a boolean variable to a check box through a copy: the copy is read
// and written while the holder lives and goes back into the variable when
// the holder is released. The variable must outlive the holder.

#include "platform/corefoundation/CfRef.h"

class XBooleanSetter : public CfObject {
public:
  explicit XBooleanSetter(bool* variable);

  bool booleanValue() const { return booleanValue_; }
  void setBooleanValue(bool v) { booleanValue_ = v; }

protected:
  ~XBooleanSetter() override;

private:
  bool* variable_;
  bool booleanValue_ = false;
};
