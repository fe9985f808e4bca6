#pragma once

// Colours of the message lines and of the key and IV fields, shared by every window.

#include <QColor>

namespace thisapp {

inline const QColor colorInfoText{0, 0, 0, 255};
inline const QColor colorBlack{0, 0, 0, 255};
inline const QColor colorSuccessText{0, 95, 0, 255};
inline const QColor colorErrorText{255, 0, 0, 255};
inline const QColor colorValidBackground{192, 255, 192, 255};
inline const QColor colorLightYellow{255, 255, 128, 255};
inline const QColor colorInvalidBackground{255, 128, 128, 255};

} // namespace thisapp
