#pragma once

#include "app/BaseApp.h"
#include "web/NetProxy.h"
#include "web/ProxyPasswordSetting.h"

#include <QVariant>

#include <cstdint>
#include <utility>

namespace apptest {

// The application's side of the proxy settings: a base whose hooks encipher the stored password, as the main
// window's do.
class ProxySettingsApp : public nimbral::CBaseApp
{
public:
    static constexpr unsigned long kProductId = 10;

    std::uint64_t productId() const override { return kProductId; }
    std::uint64_t parentProductId() const override { return 0; }
    void productVersion(
        std::uint64_t& major, std::uint64_t& minor, std::uint64_t& patch, std::uint64_t& build) const override
    {
        major = minor = patch = build = 1;
    }
    // The password comes from productId(), so another kProductId deciphers texts stored under this
    // one differently.
    bool onGetApplicationSettings(const char* key, QVariant value, QVariant& out) override
    {
        return nimbral::web::decipherProxyPasswordSetting(
            key, value, out, nimbral::web::settingTextPassword(productId()));
    }
    bool onSetApplicationSettings(const char* key, QVariant value, QVariant& out) override
    {
        return nimbral::web::encipherProxyPasswordSetting(
            key, value, out, nimbral::web::settingTextPassword(productId()));
    }

    void setProxy(nimbral::web::internal::NetProxy<char> proxy, nimbral::web::EProxySelectType selection)
    {
        // m_netProxy and m_proxySelectType are inherited, and selection() reads back the latter.
        m_netProxy.set(std::move(proxy));
        m_proxySelectType.set(selection);
    }
    nimbral::web::EProxySelectType selection() const { return m_proxySelectType.get(); }
};

} // namespace apptest
