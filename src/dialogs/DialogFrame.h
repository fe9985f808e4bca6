#pragma once

// What the application's dialogs share: the plain frame they open in, room for their texts, and the flag that tells
// their first show.

#include "sync/Locker.h"
#include "sync/SafeData.h"

#include <initializer_list>

class QAbstractButton;
class QDialog;

namespace thisapp {

// Takes the context-help button off the title bar and the style's icons off the buttons.
void setPlainDialogFrame(QDialog* dialog, std::initializer_list<QAbstractButton*> buttons);

// Makes the dialog larger where its layout needs more room than the dialog has, and its least size that room, so
// that no text is cut; a dialog that has the room keeps its size and least size.
void growToShowContents(QDialog* dialog);

// Set until the first show: a dialog fills its controls then, from the options its caller set after construction.
class CFirstShowFlag
{
public:
    // True at the first call only.
    bool take();

private:
    nimbral::sync::internal::SafeData<nimbral::sync::Locker, bool> m_firstShow{true};
};

} // namespace thisapp
