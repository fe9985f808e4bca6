#pragma once

#include <QTranslator>

class QLocale;

namespace nimbral {

// The translator type the application installs; adds nothing to QTranslator.
class AppTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;
};

} // namespace nimbral

// Answers every translation request of Qt from the translation manager. A text the manager has no translation
// of (Qt's own: file dialogs, standard buttons, context menus) comes from Qt's translation for the language
// last given to useQtTexts, so that it reads in the program's language, never in the system's.
class MyTranslator : public nimbral::AppTranslator
{
public:
    using nimbral::AppTranslator::AppTranslator;

    // The manager's translation, else Qt's own, else the source text (never a null string).
    QString translate(
        const char* context, const char* sourceText, const char* disambiguation = nullptr, int n = -1) const override;
    // Always false, so that the translator installs and every request reaches it.
    bool isEmpty() const override;

    // Loads Qt's translation of its own texts ("qtbase") for the locale's language from Qt's translations folder,
    // in place of the one loaded before; shared by every bridge of the process. False when Qt has none for that
    // language: Qt's texts are then its English ones.
    static bool useQtTexts(QLocale const& locale);
};
