#include "common/qvs_common.h"

#include "platform/u16.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(ProfileValues, NamesByIdOrText)
{
    fs::path dir = testsupport::makeTempDir("profile");
    std::u16string file = platform::fromUtf8((dir / "host.ini").string());
    const char16_t* f = file.c_str();

    // Section 2 is "Pen Color", key 2000 "MS Sans Serif" in the library's string table.
    EXPECT_EQ(qv_WritePrivateProfileValue(nullptr, f, 2, 2000, nullptr, nullptr, u"blue"), 1);
    EXPECT_EQ(qv_WritePrivateProfileValue(nullptr, f, 0, 0, u"CONNECTION", u"qvViewName", u" Bible "), 1);
    char16_t buf[64] = u"junk";
    EXPECT_EQ(qv_GetPrivateProfileValue(nullptr, f, 0, 0, u"Pen Color", u"MS Sans Serif", u"", buf, 64), 4u);
    EXPECT_EQ(std::u16string(buf), u"blue");
    EXPECT_EQ(qv_GetPrivateProfileValue(nullptr, f, 0, 0, u"CONNECTION", u"qvViewName", u"", buf, 64), 5u);
    EXPECT_EQ(std::u16string(buf), u"Bible");
    EXPECT_EQ(qv_GetPrivateProfileValue(nullptr, f, 2, 0, nullptr, u"nope", u"dflt", buf, 64), 4u);
    EXPECT_EQ(std::u16string(buf), u"dflt");

    // No section at all lists the sections; no key lists the keys of a section.
    uint32_t n = qv_GetPrivateProfileValue(nullptr, f, 0, 0, nullptr, nullptr, nullptr, buf, 64);
    std::u16string sections(buf, n);
    EXPECT_NE(sections.find(u"Pen Color"), std::u16string::npos);
    EXPECT_NE(sections.find(u"CONNECTION"), std::u16string::npos);
    n = qv_GetPrivateProfileValue(nullptr, f, 0, 0, u"CONNECTION", nullptr, nullptr, buf, 64);
    EXPECT_EQ(std::u16string(buf, n), std::u16string(u"qvViewName\0", 11));

    // An empty section name writes nothing; a NULL value removes the key; no key the section.
    EXPECT_EQ(qv_WritePrivateProfileValue(nullptr, f, 0, 0, u"", u"k", u"v"), 0);
    EXPECT_EQ(qv_WritePrivateProfileValue(nullptr, f, 0, 0, nullptr, u"k", u"v"), 0);
    EXPECT_EQ(qv_WritePrivateProfileValue(nullptr, f, 99, 0, nullptr, u"k", u"v"), 0);  // id without text
    EXPECT_EQ(qv_WritePrivateProfileValue(nullptr, f, 0, 0, u"CONNECTION", u"qvViewName", nullptr), 1);
    EXPECT_EQ(qv_GetPrivateProfileValue(nullptr, f, 0, 0, u"CONNECTION", u"qvViewName", nullptr, buf, 64), 0u);
    EXPECT_EQ(qv_WritePrivateProfileValue(nullptr, f, 2, 0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(qv_GetPrivateProfileValue(nullptr, f, 2, 2000, nullptr, nullptr, u"", buf, 64), 0u);

    // Names longer than 127 units are used whole.
    std::u16string longSection(200, u's');
    EXPECT_EQ(qv_WritePrivateProfileValue(nullptr, f, 0, 0, longSection.c_str(), u"k", u"v"), 1);
    EXPECT_EQ(qv_GetPrivateProfileValue(nullptr, f, 0, 0, longSection.c_str(), u"k", u"", buf, 64), 1u);
    EXPECT_EQ(std::u16string(buf), u"v");
    fs::remove_all(dir);
}
