#pragma once
// The words a person reads for a failed write: statuses in the errno range
// name the system's cause ("The disk is full" for a full disk or quota);
// other statuses only say that the file could not be written.

#include <string>

#include "platform/foundation/StatusException.h"

// Whether a status carries an errno value of the file layer.
bool IsFileErrnoStatus(OSStatus status);
std::string FileFailureText(OSStatus status);
