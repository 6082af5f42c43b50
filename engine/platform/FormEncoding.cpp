/*
 * Builds a form body by escaping each key and value byte by byte and joining them with separators,
 * which stay unambiguous because "&" and "=" inside the data are escaped.
 */
#include "engine/platform/FormEncoding.h"

namespace engine {

std::string PercentEncodeFormComponent(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char c : text) {
    // Unsigned, so a byte above 0x7F gives a valid table index: 0xC3 splits into 12 and 3 and
    // becomes "%C3".
    auto b = static_cast<unsigned char>(c);
    bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '*' ||
                b == '-' || b == '.' || b == '_';
    if (keep) {
      out += c;
    } else if (b == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0f];
    }
  }
  return out;
}

std::string EncodeForm(const std::vector<FormField>& fields) {
  std::string body;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) body += '&';
    body += PercentEncodeFormComponent(fields[i].key);
    body += '=';
    body += PercentEncodeFormComponent(fields[i].value);
  }
  return body;
}

}  // namespace engine
