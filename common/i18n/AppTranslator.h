#pragma once

#include <QTranslator>

namespace nimbral {

// The translator type the application installs; adds nothing to QTranslator.
class AppTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;
};

} // namespace nimbral

// Answers every translation request of Qt from the translation manager, Qt's own texts (file dialogs, standard
// buttons, context menus) included: a text the manager has no translation of shows in its source form.
class MyTranslator : public nimbral::AppTranslator
{
public:
    using nimbral::AppTranslator::AppTranslator;

    // The manager's translation, else the source text (never a null string).
    QString translate(
        const char* context, const char* sourceText, const char* disambiguation = nullptr, int n = -1) const override;
    // Always false, so that the translator installs and every request reaches it.
    bool isEmpty() const override;
};
