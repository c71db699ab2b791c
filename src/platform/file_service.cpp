/*
 * Holds one pending failure until its code is read.
 */
#include "platform/file_service.h"

namespace gp {

int FileService::IoErrorCode() {
  int code = pending_;
  pending_ = 0;
  return code;
}

bool FileService::Fail(int dosError, std::string reason) {
  // An unread failure wins: after 3, a 5 is dropped.
  if (pending_ == 0) {
    pending_ = dosError;
    reason_ = std::move(reason);
  }
  return false;
}

}  // namespace gp
