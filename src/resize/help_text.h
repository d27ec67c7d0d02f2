#pragma once

#include <QString>

namespace resize {

// The help the tool shows when it is called without usable arguments: its lines joined
// with CR LF, no line break after the last one.
QString HelpText();

}  // namespace resize
