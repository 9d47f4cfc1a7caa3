#include "cd/ddp/XDDP_ChecksumLists.h"

#include "cd/ddp/XDDP_MD5Encoder.h"
#include "platform/corefoundation/CfURL.h"

std::string XDDP_ChecksumLists::build(const std::string& folder, const std::vector<std::string>& names,
                                      CfData* md5Lines, std::string* textLines) {
  for (const std::string& name : names) {
    const std::string digest =
        md5Lines ? XDDP_MD5Encoder().appendEncodedData(CfURL::fromFilePath(folder + "/" + name).get(), md5Lines)
                 : std::string();
    if (digest.empty()) return name;
    if (textLines) *textLines += name + "=" + digest + "\n";
  }
  return {};
}
