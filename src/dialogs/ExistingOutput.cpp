/*
 * Builds the shared refusal text for an existing output; the caller decides where to show it.
 */
#include "dialogs/ExistingOutput.h"
#include "dialogs/TranslateNoopIn.h"

#include <QCheckBox>
#include <QCoreApplication>

namespace thisapp {

QString existingOutputRefusal(char const* context, bool outputExists, QCheckBox const& rewrite)
{
    if (!outputExists || rewrite.isChecked())
        return QString();
    // Looked up in the caller's context, so each dialog uses its own translation.
    return QCoreApplication::translate(context,
        QV_TRANSLATE_NOOP_IN(("CSetPasswordDialog", "CSetKeyAndIvDialog"),
            "Output file already exists! A 'not rewrite' option has been selected."));
}

} // namespace thisapp
