#pragma once
// The words a person reads for a failed write: statuses in the errno range
// name the system's cause ("The disk is full" for a full disk or quota);
// other statuses only say that the file could not be written.

#include <string>

#include "platform/foundation/StatusException.h"

// Whether a status carries an errno value of the file layer.
bool IsFileErrnoStatus(OSStatus status);
std::string FileFailureText(OSStatus status);
// The cause of a failed write into `folder` for an alert's explanation:
// "The disk is full in “/path/folder”."; empty for a status that carries no
// system cause.
std::string FileFailureReason(OSStatus status, const std::string& folder);
