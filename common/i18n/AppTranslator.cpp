#include "i18n/AppTranslator.h"

#include "i18n/I18nTrMgr.h"

#include <QLibraryInfo>
#include <QLocale>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Qt's own texts in the program's language. Any thread may ask Qt to translate, so the translator is replaced and
// read under a lock.
struct SQtTexts
{
    std::mutex lock;
    std::unique_ptr<QTranslator> translator;
};

SQtTexts& qtTexts()
{
    static SQtTexts texts;
    return texts;
}

QString qtText(const char* context, const char* sourceText, const char* disambiguation, int n)
{
    SQtTexts& texts = qtTexts();
    std::lock_guard<std::mutex> guard(texts.lock);
    return texts.translator ? texts.translator->translate(context, sourceText, disambiguation, n) : QString();
}

} // namespace

QString MyTranslator::translate(const char* context, const char* sourceText, const char* disambiguation, int n) const
{
    std::string answer = nimbral::i18n::internal::AppTrMgr::instance()->translate(context, sourceText);
    // The manager answers a text it does not know with the text itself.
    bool const known = !answer.empty() && (sourceText == nullptr || answer != sourceText);
    if (!known && sourceText != nullptr && *sourceText != '\0') {
        QString const qt = qtText(context, sourceText, disambiguation, n);
        if (!qt.isEmpty())
            return qt;
    }
    if (!answer.empty())
        return QString::fromUtf8(answer.c_str(), static_cast<int>(std::strlen(answer.c_str())));
    return QString::fromUtf8(sourceText != nullptr ? sourceText : "");
}

bool MyTranslator::isEmpty() const
{
    return false;
}

bool MyTranslator::useQtTexts(QLocale const& locale)
{
    auto next = std::make_unique<QTranslator>();
    if (!next->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        next.reset();
    bool const loaded = next != nullptr;
    SQtTexts& texts = qtTexts();
    {
        std::lock_guard<std::mutex> guard(texts.lock);
        texts.translator.swap(next);
    }
    return loaded;
}
