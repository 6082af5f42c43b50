/*
 * Turns an HttpResult into a string literal the caller need not free; a value outside the listed
 * cases gives "?".
 */
#include "engine/platform/HttpClient.h"

namespace engine {

const char* HttpResultName(HttpResult result) {
  switch (result) {
    case HttpResult::Success:
      return "Success";
    case HttpResult::ConnectionError:
      return "ConnectionError";
    case HttpResult::ProtocolError:
      return "ProtocolError";
    case HttpResult::DataProcessingError:
      return "DataProcessingError";
  }
  return "?";
}

}  // namespace engine
