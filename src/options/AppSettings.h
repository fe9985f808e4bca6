#pragma once

#include "settings/AppSettings.h"

// This product's settings store. Each operation that reads or writes options makes its own on the stack and lets
// it go: QSettings writes pending changes when it is destroyed.
class CAppSettings : public nimbral::AppSettings
{
    Q_OBJECT

public:
    static constexpr unsigned long kProductId = 10;

    CAppSettings();
    // The product's store in another file.
    explicit CAppSettings(QString const& fileName);
    ~CAppSettings() override;
};
