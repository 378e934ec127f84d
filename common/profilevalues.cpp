// Profile values whose section and key may come from the library's string table.
#include "common/qvs_common.h"

#include "platform/profile.h"

namespace {

// The library's string table; an id it does not hold gives an empty text.
const char16_t* libraryString(uint32_t id)
{
    switch (id) {
    case 1: return u"None";
    case 2: return u"Pen Color";
    case 3: return u"Fill Color";
    case 4: return u"Font Color";
    case 5: return u"Update Color";
    case 6: return u"Reset Color";
    case 7: return u"Update name & colors of tab";
    case 8: return u"Reset name & colors of tab";
    case 9: return u"Assign a color to the selected tab";
    case 10: return u"Assign a color to the tab font";
    case 2000: return u"MS Sans Serif";
    default: return u"";
    }
}

// A name by id, else by text; NULL (absent) only when both are missing. Names are used whole
// whatever their length.
const char16_t* profileName(uint32_t id, const char16_t* text)
{
    if (id)
        return libraryString(id);
    return text;
}

}  // namespace

uint32_t qv_GetPrivateProfileValue(void*, const char16_t* file, uint32_t sectionId, uint32_t keyId,
                                   const char16_t* section, const char16_t* key, const char16_t* def,
                                   char16_t* buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return 0;
    *buffer = 0;
    if (!file)
        return 0;
    return platform::getProfileString(profileName(sectionId, section), profileName(keyId, key), def,
                                      buffer, size, file);
}

int32_t qv_WritePrivateProfileValue(void*, const char16_t* file, uint32_t sectionId, uint32_t keyId,
                                    const char16_t* section, const char16_t* key, const char16_t* value)
{
    const char16_t* sectionName = profileName(sectionId, section);
    if (!file || !sectionName || !*sectionName)
        return 0;
    return platform::writeProfileString(sectionName, profileName(keyId, key), value, file) ? 1 : 0;
}
