/*
 * Hands kProductId to nimbral::AppSettings, alone or with a given file.
 */
#include "options/AppSettings.h"

CAppSettings::CAppSettings()
    : nimbral::AppSettings(kProductId)
{ }

CAppSettings::CAppSettings(QString const& fileName)
    : nimbral::AppSettings(fileName, kProductId)
{ }

CAppSettings::~CAppSettings() = default;
