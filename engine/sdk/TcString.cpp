/*
 * Packs a TcCore into a bit string spelled as base64url, and reads such text back. Encoding
 * appends each field to a BitWriter, which turns into text at the very end; decoding turns the
 * text into bits first and lets a BitReader consume them from a moving position. The bits carry no
 * names or offsets, so EncodeTcString and DecodeTcString must keep the same fields, widths and
 * order. A value that can't be written reaches the caller as std::invalid_argument, while the
 * reader's std::out_of_range is caught and becomes nullopt with a reason.
 */
#include "engine/sdk/TcString.h"

#include <stdexcept>
#include <vector>

namespace engine::sdk {
namespace {
// A character's index is its 6-bit value, in both directions: 'A' is 0, '_' is 63.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int kMaxVendorId = 65535;

class BitWriter {
 public:
  // Appends the highest bit first. A 6-bit field takes 0 to 63; anything else throws before a bit
  // is added. The `bits < 63` test keeps the shift within what std::int64_t can hold.
  void Int(std::int64_t value, int bits, const char* field) {
    if (value < 0 || (bits < 63 && value >= (std::int64_t{1} << bits)))
      throw std::invalid_argument(std::string(field) + " does not fit its field");
    for (int i = bits - 1; i >= 0; --i) bits_.push_back(((value >> i) & 1) != 0);
  }
  void Bool(bool value) { bits_.push_back(value); }
  // A fixed-width bit field; the set may be shorter than the field, never longer.
  void Field(const std::string& set, std::size_t bits, const char* field) {
    if (set.size() > bits) throw std::invalid_argument(std::string(field) + " has more bits than its field");
    // Missing positions are written as 0, so "101" in a 12-bit field decodes as "101000000000".
    for (std::size_t i = 0; i < bits; ++i) bits_.push_back(i < set.size() && set[i] == '1');
  }
  // Letters are stored as 0 to 25 in six bits each: "EN" gives 4 and 13, or 000100 001101. Lower
  // case is accepted but comes back as upper case.
  void Letters(const std::string& two, const char* field) {
    if (two.size() != 2) throw std::invalid_argument(std::string(field) + " must be two letters");
    for (char c : two) {
      const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      if (upper < 'A' || upper > 'Z') throw std::invalid_argument(std::string(field) + " must be two letters");
      Int(upper - 'A', 6, field);
    }
  }
  std::string Base64Url() const {
    std::string out;
    // Bits past the end count as 0, both up to the whole byte and up to the last six: 8 bits give
    // two characters, 17 bits are padded to 24 and give four.
    const std::size_t padded = (bits_.size() + 7) / 8 * 8;  // whole bytes, as the format is read
    for (std::size_t i = 0; i < padded; i += 6) {
      int v = 0;
      for (std::size_t j = 0; j < 6; ++j)
        v = (v << 1) | (i + j < bits_.size() && bits_[i + j] ? 1 : 0);
      out.push_back(kAlphabet[static_cast<std::size_t>(v)]);
    }
    return out;
  }
  std::size_t size() const { return bits_.size(); }

 private:
  std::vector<bool> bits_;
};

class BitReader {
 public:
  explicit BitReader(std::vector<bool> bits) : bits_(std::move(bits)) {}
  bool Has(std::size_t n) const { return pos_ + n <= bits_.size(); }
  std::int64_t Int(int bits) {
    // Checked before the first bit is read, so a short string throws without moving `pos_` or
    // indexing past the vector.
    if (!Has(static_cast<std::size_t>(bits))) throw std::out_of_range("the string ends inside a field");
    std::int64_t v = 0;
    for (int i = 0; i < bits; ++i) v = (v << 1) | (bits_[pos_++] ? 1 : 0);
    return v;
  }
  bool Bool() { return Int(1) != 0; }
  std::string Field(std::size_t bits) {
    std::string out;
    for (std::size_t i = 0; i < bits; ++i) out.push_back(Bool() ? '1' : '0');
    return out;
  }
  std::string Letters() {
    std::string out;
    for (int i = 0; i < 2; ++i) {
      const auto v = Int(6);
      // Six bits can hold up to 63, but only 0 to 25 map to A to Z.
      if (v > 25) throw std::out_of_range("a letter field holds no letter");
      out.push_back(static_cast<char>('A' + v));
    }
    return out;
  }

 private:
  std::vector<bool> bits_;
  std::size_t pos_ = 0;
};

// A vendor section: the largest id, then a bit field or ranges, whichever is shorter.
void WriteVendors(BitWriter& w, const std::string& set, const char* field) {
  // The length is written as the largest id in 16 bits, hence the limit.
  if (set.size() > static_cast<std::size_t>(kMaxVendorId))
    throw std::invalid_argument(std::string(field) + " covers vendors past 65535");
  // Runs of consecutive ids merge into inclusive pairs: "1101" gives (1,2) and (4,4).
  std::vector<std::pair<int, int>> ranges;
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (set[i] != '1') continue;
    const int id = static_cast<int>(i) + 1;
    if (!ranges.empty() && ranges.back().second == id - 1) {
      ranges.back().second = id;
    } else {
      ranges.emplace_back(id, id);
    }
  }
  // Size of the range form: 12 bits for the count, then 17 for a single id (flag and one id) or 33
  // for a range (flag and two ids). A hundred ids all set cost 45 bits against 100, so ranges win;
  // "1101" costs 62 against 4, so the bit field does.
  std::size_t rangeBits = 12;
  for (const auto& [first, last] : ranges) rangeBits += first == last ? 17 : 33;
  w.Int(static_cast<std::int64_t>(set.size()), 16, field);
  // The entry count has to fit 12 bits, so 4096 ranges or more fall back to the bit field, as does
  // a tie. An empty set also lands there and writes no bits after the flag.
  if (ranges.size() < 4096 && rangeBits < set.size()) {
    w.Bool(true);
    w.Int(static_cast<std::int64_t>(ranges.size()), 12, field);
    for (const auto& [first, last] : ranges) {
      w.Bool(first != last);
      w.Int(first, 16, field);
      if (first != last) w.Int(last, 16, field);
    }
  } else {
    w.Bool(false);
    w.Field(set, set.size(), field);
  }
}

std::string ReadVendors(BitReader& r) {
  const auto maxId = static_cast<std::size_t>(r.Int(16));
  if (!r.Bool()) return r.Field(maxId);
  // Starts at full length, so ids the ranges don't name, including those at the end, still read as
  // '0'.
  std::string set(maxId, '0');
  const auto entries = r.Int(12);
  for (std::int64_t e = 0; e < entries; ++e) {
    const bool isRange = r.Bool();
    const auto first = static_cast<std::size_t>(r.Int(16));
    const auto last = isRange ? static_cast<std::size_t>(r.Int(16)) : first;
    // Must come before the loop below, which writes at `id - 1`: an id of 0 or one past `maxId`
    // would fall outside the string. Entries may overlap or come in any order, as only each range
    // is checked in itself.
    if (first < 1 || last < first || last > maxId) throw std::out_of_range("a vendor range is out of order");
    for (std::size_t id = first; id <= last; ++id) set[id - 1] = '1';
  }
  return set;
}

// Six bits per character, highest first. '=' isn't in the alphabet, so padded text is refused.
std::optional<std::vector<bool>> Bits(std::string_view text) {
  std::vector<bool> bits;
  bits.reserve(text.size() * 6);
  for (char c : text) {
    const auto v = kAlphabet.find(c);
    if (v == std::string_view::npos) return std::nullopt;
    for (int i = 5; i >= 0; --i) bits.push_back(((v >> i) & 1) != 0);
  }
  return bits;
}
}  // namespace

std::string EncodeTcString(const TcCore& c) {
  BitWriter w;
  w.Int(c.version, 6, "version");
  w.Int(c.createdDeciseconds, 36, "created");
  w.Int(c.lastUpdatedDeciseconds, 36, "last updated");
  w.Int(c.cmpId, 12, "CMP id");
  w.Int(c.cmpVersion, 12, "CMP version");
  w.Int(c.consentScreen, 6, "consent screen");
  w.Letters(c.consentLanguage, "consent language");
  w.Int(c.vendorListVersion, 12, "vendor list version");
  w.Int(c.policyVersion, 6, "policy version");
  w.Bool(c.isServiceSpecific);
  w.Bool(c.useNonStandardTexts);
  w.Field(c.specialFeatureOptIns, 12, "special feature opt-ins");
  w.Field(c.purposeConsents, 24, "purpose consents");
  w.Field(c.purposeLegitimateInterests, 24, "purpose legitimate interests");
  w.Bool(c.purposeOneTreatment);
  w.Letters(c.publisherCountry, "publisher country");
  WriteVendors(w, c.vendorConsents, "vendor consents");
  WriteVendors(w, c.vendorLegitimateInterests, "vendor legitimate interests");
  // Only a count of zero can be written, since no entries follow it.
  if (c.publisherRestrictions != 0) throw std::invalid_argument("publisher restrictions are not written");
  w.Int(0, 12, "publisher restrictions");
  return w.Base64Url();
}

std::optional<TcCore> DecodeTcString(std::string_view text, std::string& error) {
  // Without a '.', find returns npos and substr keeps the whole text.
  const std::string_view core = text.substr(0, text.find('.'));
  if (core.empty()) {
    error = "no core segment";
    return std::nullopt;
  }
  auto bits = Bits(core);
  if (!bits) {
    error = "a character outside base64url";
    return std::nullopt;
  }
  try {
    BitReader r(std::move(*bits));
    TcCore c;
    c.version = static_cast<int>(r.Int(6));
    // Tested before anything else is read, because the layout below holds for version 2 only.
    if (c.version != 2) {
      error = "version " + std::to_string(c.version) + ", not 2";
      return std::nullopt;
    }
    c.createdDeciseconds = r.Int(36);
    c.lastUpdatedDeciseconds = r.Int(36);
    c.cmpId = static_cast<int>(r.Int(12));
    c.cmpVersion = static_cast<int>(r.Int(12));
    c.consentScreen = static_cast<int>(r.Int(6));
    c.consentLanguage = r.Letters();
    c.vendorListVersion = static_cast<int>(r.Int(12));
    c.policyVersion = static_cast<int>(r.Int(6));
    c.isServiceSpecific = r.Bool();
    c.useNonStandardTexts = r.Bool();
    c.specialFeatureOptIns = r.Field(12);
    c.purposeConsents = r.Field(24);
    c.purposeLegitimateInterests = r.Field(24);
    c.purposeOneTreatment = r.Bool();
    c.publisherCountry = r.Letters();
    c.vendorConsents = ReadVendors(r);
    c.vendorLegitimateInterests = ReadVendors(r);
    c.publisherRestrictions = static_cast<int>(r.Int(12));
    // Bits left after this count, such as the byte padding, are not looked at.
    if (c.publisherRestrictions != 0) {
      error = "publisher restrictions, which this app never sets";
      return std::nullopt;
    }
    // `error` is left untouched on success.
    return c;
  } catch (const std::out_of_range& e) {
    error = e.what();
    return std::nullopt;
  }
}

}  // namespace engine::sdk
