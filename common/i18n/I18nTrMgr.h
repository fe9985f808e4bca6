#pragma once

#include "i18n/StrBundle.h"

#include <memory>
#include <mutex>

namespace nimbral::i18n::internal {

// The process-wide translation manager, created on first use from any thread and kept until process exit.
template <class C, unsigned long N>
class I18nTrMgr
{
public:
    static IStrBundleMgr<C>* instance();

private:
    static std::once_flag m_onceFlag;
    static std::shared_ptr<IStrBundleMgr<C>> m_bundleMgr;
};

extern template class I18nTrMgr<char, 65ul>;

// The instance the program uses.
using AppTrMgr = I18nTrMgr<char, 65ul>;

} // namespace nimbral::i18n::internal
