// 8-bit encodings of the generated pages: UTF-8 (65001), Big5 (950) and GB (936), through iconv.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum : unsigned { CP_UTF8 = 65001, CP_BIG5 = 950, CP_GBK = 936 };

// Encodes UTF-16 text in the code page. A character the code page cannot hold becomes '?' and is
// counted in *unmapped (when given). Returns false (and an empty result) for an unknown code page.
bool encodeCodePage(std::u16string_view text, unsigned codePage, std::string& out,
                    size_t* unmapped = nullptr);

// Decodes 8-bit text of the code page; bytes that do not decode become U+FFFD.
bool decodeCodePage(std::string_view bytes, unsigned codePage, std::u16string& out);

}  // namespace platform
