#include "project/XAudioDocsListAudioFileItem.h"

#include <filesystem>

bool XAudioDocsListAudioFileItem::isValid() const {
  std::error_code ec;
  return currentURL_ && std::filesystem::is_regular_file(currentURL_->path(), ec);
}
