// Typed text as the window backend turns it into key codes: the UTF-8 that SDL delivers is
// decoded into code points, and each becomes the code page 437 code that shows it. Checked
// against a strict decoder of its own, which takes a character wherever the bytes hold the
// shortest encoding of a scalar value and skips one byte wherever they do not.
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/cp437.h"

namespace {

void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "utf8 fuzzer: %s\n", what);
        __builtin_trap();
    }
}

bool IsScalarValue(char32_t ch) { return ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF); }

// The shortest encoding of any value up to 0x1FFFFF.
std::string Encode(char32_t ch) {
    std::string out;
    const auto put = [&out](unsigned value) { out += static_cast<char>(value); };
    if (ch < 0x80) {
        put(ch);
    } else if (ch < 0x800) {
        put(0xC0 | (ch >> 6));
        put(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        put(0xE0 | (ch >> 12));
        put(0x80 | ((ch >> 6) & 0x3F));
        put(0x80 | (ch & 0x3F));
    } else {
        put(0xF0 | (ch >> 18));
        put(0x80 | ((ch >> 12) & 0x3F));
        put(0x80 | ((ch >> 6) & 0x3F));
        put(0x80 | (ch & 0x3F));
    }
    return out;
}

// The character whose shortest encoding starts the bytes, if one does: the value that the
// bytes of each length would spell out is encoded again and must give those very bytes.
std::optional<std::pair<char32_t, std::size_t>> CharacterAt(std::string_view bytes) {
    const auto byte = [&bytes](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    static constexpr std::array<std::uint8_t, 4> kPayloadMask{0x7F, 0x1F, 0x0F, 0x07};
    for (std::size_t length = 1; length <= 4 && length <= bytes.size(); ++length) {
        char32_t ch = byte(0) & kPayloadMask[length - 1];
        for (std::size_t k = 1; k < length; ++k) ch = (ch << 6) | (byte(k) & 0x3F);
        if (IsScalarValue(ch) && Encode(ch) == bytes.substr(0, length)) {
            return std::pair{ch, length};
        }
    }
    return std::nullopt;
}

struct Reference {
    std::u32string decoded;
    bool valid = true;  // every byte belonged to a character
};

Reference Decode(std::string_view bytes) {
    Reference reference;
    for (std::size_t at = 0; at < bytes.size();) {
        if (const auto found = CharacterAt(bytes.substr(at))) {
            reference.decoded += found->first;
            at += found->second;
        } else {
            reference.valid = false;
            ++at;
        }
    }
    return reference;
}

// Which code shows each character, from the code page's own table; 0 for none. Code 0 is left
// out: a typed character never gives it, as it would start an extended key.
struct CodeOf {
    std::array<std::uint8_t, 0x10000> codes{};
    CodeOf() {
        for (int code = 1; code < 256; ++code) {
            const char32_t ch = Cp437ToUnicode(static_cast<std::uint8_t>(code));
            Check(ch < 0x10000 && codes[ch] == 0, "the code page shows a character twice");
            codes[ch] = static_cast<std::uint8_t>(code);
        }
    }
    std::uint8_t operator()(char32_t ch) const { return ch < 0x10000 ? codes[ch] : 0; }
};

const CodeOf& Codes() {
    static const CodeOf codes;
    return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u32string decoded = DecodeUtf8(bytes);
    const Reference reference = Decode(bytes);
    // The shortest encodings in order, each where it stands, and nothing that follows a broken
    // sequence lost: exactly what the strict reading finds.
    Check(decoded == reference.decoded, "the decoder disagrees with the strict reading");
    std::string encoded;
    for (const char32_t ch : decoded) {
        Check(IsScalarValue(ch), "a decoded value is no scalar value");
        encoded += Encode(ch);
    }
    if (reference.valid) Check(encoded == bytes, "valid text does not encode back to itself");

    std::string codes;
    for (const char32_t ch : decoded) {
        const std::optional<std::uint8_t> code = UnicodeToCp437(ch);
        Check(code.value_or(0) == Codes()(ch), "a character gives the wrong code");
        if (!code) continue;  // the code page lacks it: the key is dropped
        Check(Cp437ToUnicode(*code) == ch, "a code does not show its character");
        codes += static_cast<char>(*code);
    }
    // Shown on the console, the codes give back the text they came from.
    std::string shown;
    for (const char32_t ch : decoded) {
        if (Codes()(ch) != 0) shown += Encode(ch);
    }
    Check(Cp437ToUtf8(codes) == shown, "the codes do not show the typed text");
    return 0;
}
