/*
 * Routes every Qt translation request to the application translation manager, dropping the
 * disambiguation and the plural count.
 */
#include "i18n/AppTranslator.h"

#include "i18n/I18nTrMgr.h"

#include <cstring>

QString MyTranslator::translate(
    const char* context, const char* sourceText, const char* /*disambiguation*/, int /*n*/) const
{
    std::string const answer = nimbral::i18n::internal::AppTrMgr::instance()->translate(context, sourceText);
    // An empty answer falls back to the source text, and a null source text gives an empty string.
    if (!answer.empty())
        return QString::fromUtf8(answer.c_str(), static_cast<int>(std::strlen(answer.c_str())));
    return QString::fromUtf8(sourceText != nullptr ? sourceText : "");
}

bool MyTranslator::isEmpty() const
{
    return false;
}
