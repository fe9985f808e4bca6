#pragma once

// The refusal the secret dialogs share while something is at the job's output path.

#include <QString>

class QCheckBox;

namespace thisapp {

// What OK refuses while the output exists and the rewrite tick is off, in the words the main window uses for it;
// translated in the asking dialog's context (its class name). Empty when nothing stands in the way.
QString existingOutputRefusal(char const* context, bool outputExists, QCheckBox const& rewrite);

} // namespace thisapp
