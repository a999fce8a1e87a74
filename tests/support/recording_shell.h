#pragma once

#include "platform/shell.h"

#include <QStringList>

namespace testing_support {

// The desktop shell's stand-in: records each verb and file it was asked for ("open /tmp/a.pdf")
// and reports success.
class RecordingShell : public platform::Shell {
public:
    QStringList calls;
    int execute(QWidget *, const QString &verb, const QString &file, const QString &) override
    {
        calls << verb + QLatin1Char(' ') + file;
        return platform::shellcode::Success;
    }
};

} // namespace testing_support
