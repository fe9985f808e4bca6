#pragma once

#include "tables/OfferedAlgs.h"
#include "tables/SettingsKeys.h"
#include "crypto/Alg.h"
#include "logger/LogLevel.h"
#include "web/NetProxy.h"

#include <QString>

namespace thisapp {

// Every user option as one value, passed between the options dialog and the main window. The defaults are the
// values an empty settings store yields, so a default-constructed record stands for "nothing stored yet".
struct SAppOptions
{
    bool intergateToContextMenu = true;
    bool addToSendMenu = true;
    unsigned long localeId = static_cast<unsigned long>(kDefaultLocaleId);
    nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg> defaultAlgorithm = kDefaultCryptoAlg;
    bool useDefaultAlgorithmAtStarting = true;
    nimbral::logger::ELogLevel logLevel = nimbral::logger::Off;
    bool useLogFile = false;
    // Carried with their defaults only: no key holds them and nothing reads them.
    QString appFontName = kDefaultAppFontName;
    int appFontSize = 9;
    bool useSalt = false;
    bool rewriteOutputFile = false;
    bool showAdvancedPasswordOptions = true;
    bool showPassword = false;
    bool showConfirmDialog = true;
    bool requireConfirmPassword = true;
    bool useOutputFileAutogenerator = true;
    QString outputDirPath = kDefaultOutputDirPath;
    bool useDefaultOutputDir = false;
    bool deleteSourceFileAfterEncryption = false;
    bool confirmDeleteSourceFileAfterEncryption = true;
    bool encFileNameAddExt = true;
    bool encFileNameAddSuffix = false;
    bool encFileNameAddPrefix = false;
    bool encFileNameAddDate = false;
    QString encFileNameExt = kDefaultEncFileNameExt;
    QString encFileNameSuffix = kDefaultEncFileNameSuffix;
    QString encFileNamePrefix = kDefaultEncFileNamePrefix;
    bool decFileNameAddExt = true;
    bool decFileNameAddSuffix = false;
    bool decFileNameAddPrefix = false;
    bool decFileNameAddDate = false;
    QString decFileNameExt = kDefaultDecFileNameExt;
    QString decFileNameSuffix = kDefaultDecFileNameSuffix;
    QString decFileNamePrefix = kDefaultDecFileNamePrefix;
    nimbral::web::internal::NetProxy<char> proxy;
    nimbral::web::EProxySelectType proxySelectType = nimbral::web::NoProxy;
};

} // namespace thisapp
