#pragma once

#include <QString>

class AppContext;
class QWidget;

// At start-up, before the database is opened: a medic.mdb in the working
// folder that the Windows version made is converted where it lies, once the
// user agrees; a Windows version's medic.mdw beside a converted database is
// moved aside the same way.
class JetConversion
{
public:
    enum class Outcome { NothingToDo, Converted, Declined, Cancelled, Failed };

    static inline const QString Question
        = QStringLiteral("This medic.mdb was made by the Windows version. Convert it now? The original is kept as "
                         "medic.mdb.jet and medic.mdw.jet.");

    // Asks, converts with a progress window, shows the summary; the login of
    // the new files is built from the settings' workgroup key. Failed: the
    // reason was shown and nothing was changed.
    static Outcome offer(AppContext &context, const QString &folder, QWidget *parent);
};
