#include "command_text.h"

#include <QFile>
#include <QStringList>

namespace slicer {

QString JoinArguments(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
    return arguments.join(QLatin1Char(' '));
}

}  // namespace slicer
