/*
 * Raises error numbers as FatalError exceptions and words them in Spanish; a number without its
 * own case reads as an internal error.
 */
#include "display/errors.h"

namespace display {

void Fail(int code) { throw FatalError{code}; }

std::string ErrorText(int code) {
  switch (code) {
    case kIllegalFunctionCall:
      return "llamada a funci\u00f3n no v\u00e1lida";
    case kOutOfMemory:
      return "memoria insuficiente";
    case kFileNotFound:
      return "archivo no encontrado";
    default:
      return "error interno";
  }
}

}  // namespace display
