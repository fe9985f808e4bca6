#include "options/AppSettings.h"

CAppSettings::CAppSettings()
    : nimbral::AppSettings(kProductId)
{ }

CAppSettings::~CAppSettings() = default;
