#pragma once

#include "core/migrate/ImportReport.h"
#include "core/migrate/JetImport.h"

#include <QString>

#include <utility>

// The import as whole files: the new medic.mdb, medic.mdw and
// import-report.txt are made in a hidden folder beside where they go and
// appear only when complete, never over a file that is there. A stop or a
// failure leaves the folder as it was.
class FolderImport
{
public:
    using Login = std::pair<QString, QString>;
    enum class Result { Done, Stopped, Failed };

    static QString jetSuffix() { return QStringLiteral(".jet"); }

    // The Jet file `source` into a new medic.mdb and medic.mdw in `folder`
    // (whose account is `login`), with the report beside them. When the old
    // file cannot be read at all, only the report is written.
    static Result toFolder(const QString &source, const QString &folder, const Login &login, ImportReport *report,
                           const JetImport::ProgressHandler &progress = {});

    // The Windows version's medic.mdb in `folder` converted where it lies: it
    // and its medic.mdw are kept as medic.mdb.jet and medic.mdw.jet, the new
    // files take their names, and the report is kept beside them (under a
    // free name when import-report.txt is taken: report->savedAs). Nothing
    // is touched when the import does not complete.
    static Result inPlace(const QString &folder, const Login &login, ImportReport *report,
                          const JetImport::ProgressHandler &progress = {});

    // A Jet medic.mdw (the Windows version's workgroup file) beside a
    // Vantrel medic.mdb goes aside as medic.mdw.jet, and a workgroup file for
    // `login` takes its place. False with *error when that cannot be done;
    // *moved tells whether there was one to move.
    static bool moveAsideWorkgroup(const QString &folder, const Login &login, bool *moved, QString *error);
};
