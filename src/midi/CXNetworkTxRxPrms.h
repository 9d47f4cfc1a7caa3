#pragma once
// Parameters of a transfer over a network or over MIDI; the base holds the
// URL. Each level keeps its last values as process-wide defaults.

#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/StatusException.h"

class CXNetworkTxRxPrms {
public:
  CXNetworkTxRxPrms() = default;
  CXNetworkTxRxPrms(const CXNetworkTxRxPrms&) = delete;
  CXNetworkTxRxPrms& operator=(const CXNetworkTxRxPrms&) = delete;
  virtual ~CXNetworkTxRxPrms() = default;

  virtual void SaveDefaults() {}
  virtual OSStatus SetURL(const Ref<CfURL>& url) {
    url_ = url;
    return 0;
  }
  virtual Ref<CfURL> GetURL() const { return url_; }

private:
  Ref<CfURL> url_;
};
