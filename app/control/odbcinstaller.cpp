#include "app/control/odbcinstaller.h"

#include "platform/u16.h"

#include <odbcinst.h>

#include <cstring>

std::u16string BuildDataSourceAttributes(const std::vector<DataSourceAttribute>& attributes)
{
    std::u16string list;
    for (const auto& [key, value] : attributes) {
        list += key;
        list += u'=';
        list += value;
        list += u'\0';
    }
    list += u'\0';
    return list;
}

bool AddUserDataSource(const std::u16string& driver,
                       const std::vector<DataSourceAttribute>& attributes)
{
    if (attributes.empty() || platform::u16icmp(attributes.front().first.c_str(), u"DSN") != 0 ||
        attributes.front().second.empty())
        return false;
    std::u16string list = BuildDataSourceAttributes(attributes);
    if (SQLConfigDataSourceW(nullptr, ODBC_ADD_DSN, reinterpret_cast<LPCWSTR>(driver.c_str()),
                             reinterpret_cast<LPCWSTR>(list.c_str())))
        return true;

    // The drivers here have no setup routine. The 8-bit installer calls take UTF-8 whole, where
    // the wide ones cut non-ASCII text.
    const std::string dsn = platform::toUtf8(attributes.front().second);
    if (!SQLWriteDSNToIni(dsn.c_str(), platform::toUtf8(driver).c_str()))
        return false;
    for (size_t i = 1; i < attributes.size(); ++i) {
        const std::string key = platform::toUtf8(attributes[i].first);
        const std::string value = platform::toUtf8(attributes[i].second);
        if (!SQLWritePrivateProfileString(dsn.c_str(), key.c_str(), value.c_str(), "odbc.ini"))
            return false;
    }
    return true;
}

bool ManageDataSources(void* ownerWindow)
{
    // An empty front-end name lets the installer choose its front end; it then ignores the window.
    ODBCINSTWND owner;
    std::memset(&owner, 0, sizeof owner);
    owner.hWnd = ownerWindow;
    return SQLManageDataSources(reinterpret_cast<HWND>(&owner)) != 0;
}
