#pragma once

#include "TestAlgProvider.h"

#include <QMetaType>

Q_DECLARE_METATYPE(thisapp::SAlg)

// A provider over the program's offered list, as the main window serves it; entries can be switched off.
using FakeCryptoAlgProvider = CTestAlgProvider;
