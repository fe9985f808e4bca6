#pragma once

// Names of the settings keys and the defaults of the options they hold. The key texts are what stands in every
// user's settings file: renaming one loses the stored value.

#include <QString>

namespace thisapp {

inline const QString kKeyLocaleId = QStringLiteral("LocaleId");
inline const QString kKeyShowConfirmDialog = QStringLiteral("ShowConfirmDialog");
inline const QString kKeyPlaySoundWhenComplete = QStringLiteral("PlaySoundWhenComplete"); // no option uses this key
inline const QString kKeyShowAlertWhenComplete = QStringLiteral("ShowAlertWhenComplete"); // no option uses this key
inline const QString kKeyIntegrateToShellContextMenu = QStringLiteral("IntegrateToShellContextMenu");
inline const QString kKeyShowToolTipOnElements = QStringLiteral("ShowToolTipOnElements"); // no option uses this key
inline const QString kKeyShowIconOnButton = QStringLiteral("ShowIconOnButton"); // no option uses this key
inline const QString kKeyUseLogFile = QStringLiteral("UseLogFile");
inline const QString kKeyLogLevel = QStringLiteral("LogLevel");
inline const QString kKeyLogFileMaxSize = QStringLiteral("LogFileMaxSize"); // no option uses this key
inline const QString kKeyDefaultCryptoLibrary = QStringLiteral("DefaultCryptoLibrary");
inline const QString kKeyDefaultCryptoAlgorithm = QStringLiteral("DefaultCryptoAlgorithm");
inline const QString kKeyUseDefaultAlgorithmAtStarting = QStringLiteral("UseDefaultAlgorithmAtStarting");
inline const QString kKeyApplicationGenericFontName
    = QStringLiteral("ApplicationGenericFontName"); // no option uses this key
inline const QString kKeyApplicationGenericFontSize
    = QStringLiteral("ApplicationGenericFontSize"); // no option uses this key
inline const QString kKeyUseSalt = QStringLiteral("UseSalt");
inline const QString kKeyRewriteOutputFile = QStringLiteral("RewriteOutputFile");
inline const QString kKeyShowAdvancedPasswordOptions = QStringLiteral("ShowAdvancedPasswordOptions");
inline const QString kKeyShowPassword = QStringLiteral("ShowPassword");
inline const QString kKeyUseConfirmPassword = QStringLiteral("UseConfirmPassword");
inline const QString kKeyOutputDirPath = QStringLiteral("OutputDirPath");
inline const QString kKeyUseDefaultOutputDir = QStringLiteral("UseDefaultOutputDir");
inline const QString kKeyUseOutputFileAutogenerator = QStringLiteral("UseOutputFileAutogenerator");
inline const QString kKeyAddToSendMenu = QStringLiteral("AddToSendMenu");
inline const QString kKeyDeleteSourceFileAfterEncryption = QStringLiteral("DeleteSourceFileAfterEncryption");
inline const QString kKeyConfirmDeleteSourceFileAfterEncryption
    = QStringLiteral("ConfirmDeleteSourceFileAfterEncryption");
inline const QString kKeyEncFileNameAddExt = QStringLiteral("EncFileNameAddExt");
inline const QString kKeyEncFileNameAddSuffix = QStringLiteral("EncFileNameAddSuffix");
inline const QString kKeyEncFileNameAddPrefix = QStringLiteral("EncFileNameAddPrefix");
inline const QString kKeyEncFileNameAddDate = QStringLiteral("EncFileNameAddDate");
inline const QString kKeyEncFileNameExt = QStringLiteral("EncFileNameExt");
inline const QString kKeyEncFileNameSuffix = QStringLiteral("EncFileNameSuffix");
inline const QString kKeyEncFileNamePrefix = QStringLiteral("EncFileNamePrefix");
inline const QString kKeyDecFileNameAddExt = QStringLiteral("DecFileNameAddExt");
inline const QString kKeyDecFileNameAddSuffix = QStringLiteral("DecFileNameAddSuffix");
inline const QString kKeyDecFileNameAddPrefix = QStringLiteral("DecFileNameAddPrefix");
inline const QString kKeyDecFileNameAddDate = QStringLiteral("DecFileNameAddDate");
inline const QString kKeyDecFileNameExt = QStringLiteral("DecFileNameExt");
inline const QString kKeyDecFileNameSuffix = QStringLiteral("DecFileNameSuffix");
inline const QString kKeyDecFileNamePrefix = QStringLiteral("DecFileNamePrefix");

// The default algorithm (keys DefaultCryptoLibrary, DefaultCryptoAlgorithm) is kDefaultCryptoAlg in OfferedAlgs.h.
// The identifier of nimbral::i18n::internal::kDefaultLocale, English (United States).
inline constexpr unsigned long long kDefaultLocaleId = 1033;
inline const QString kDefaultOutputDirPath;
inline const QString kDefaultEncFileNameExt = QStringLiteral("enc");
inline const QString kDefaultEncFileNameSuffix;
inline const QString kDefaultEncFileNamePrefix;
inline const QString kDefaultDecFileNameExt = QStringLiteral("dec");
inline const QString kDefaultDecFileNameSuffix;
inline const QString kDefaultDecFileNamePrefix;
inline const QString kDefaultAppFontName = QStringLiteral("Arial");

} // namespace thisapp
