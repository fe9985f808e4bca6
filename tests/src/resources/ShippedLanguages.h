#pragma once

// The program in its shipped languages, as the tests of this folder start it: per-user files in a home of the
// test's own, the translations read from the built bundle's languages folder, the language chosen by the stored
// locale id as start-up chooses it. The test programs are laid out as bundles beside the program's own
// (CMakeLists.txt), so the translation manager finds Quorvane.app where the program finds it: in the folder that holds
// the running program's bundle.

#include "file/BundlePath.h"
#include "i18n/AppTranslator.h"
#include "i18n/I18nTrMgr.h"
#include "i18n/SelectedLanguage.h"
#include "options/AppSettings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <string>

namespace shipped {

constexpr qulonglong kEnglish = 1033;
constexpr qulonglong kGerman = 1031;
constexpr qulonglong kFrench = 1036;

// The bundle's name and the stored setting, as the program names them.
constexpr char kBundleName[] = "Quorvane";
inline QString const kLocaleIdKey = QStringLiteral("LocaleId");

struct SLanguage
{
    qulonglong lcid;
    char const* isoLanguage;
    char const* isoCountry;
};

constexpr SLanguage kLanguages[] = {{kEnglish, "en", "US"}, {kGerman, "de", "DE"}, {kFrench, "fr", "FR"}};

// The program's per-user files under home, and its languages in the built bundle.
inline void useProgramFolders(QString const& home)
{
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    nimbral::i18n::internal::AppTrMgr::instance()->setBundleName(kBundleName);
}

// The program in a home of the test's own with its translator installed: what each test program of this folder
// sets up first and takes down last.
class CProgramInHome
{
public:
    QTemporaryDir const& home() const { return m_home; }

    // Points the program at the home and the bundle and installs the translator; false when the built program's
    // bundle is not beside the test program's, or Qt refuses the translator.
    bool start()
    {
        if (nimbral::path::appBundleDir() + "/" + kBundleName + ".app/Contents/MacOS/quorvane" != QV_BUNDLE_EXECUTABLE)
            return false;
        useProgramFolders(m_home.path());
        return QCoreApplication::installTranslator(&m_translator);
    }

    void stop() { QCoreApplication::removeTranslator(&m_translator); }

private:
    QTemporaryDir m_home;
    MyTranslator m_translator;
};

inline qulonglong storedLocaleId()
{
    return CAppSettings().value(kLocaleIdKey, QVariant(kEnglish)).toULongLong();
}

// What start-up does before the first window: the stored language selects the translation.
inline void startInLanguage(qulonglong lcid)
{
    CAppSettings().setValue(kLocaleIdKey, QVariant(lcid));
    for (SLanguage const& language : kLanguages) {
        if (language.lcid == storedLocaleId())
            nimbral::i18n::selectLanguage(language.isoLanguage, language.isoCountry);
    }
}

} // namespace shipped
