#pragma once
// The program's command line: `crds [FILE_OR_FOLDER]...`, as a file manager's "Open
// With" passes the chosen files. The paths go to the list at start-up as a drop of them
// would (folders walked, nothing deleted without the confirmation); besides them only
// --help and --version are understood, and "--" ends the options.

#include <QString>
#include <QStringList>

namespace crds {

struct StartUpArguments {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QStringList paths;  // full paths, each made absolute and otherwise kept as given
    QString error;      // with Action::Error: what was wrong
};

// `arguments` without the program's name, after Qt has taken its own options out.
// Relative paths are taken from `currentFolder`; "file:" addresses become their local
// path; empty arguments name nothing and are left out.
StartUpArguments ParseStartUpArguments(const QStringList& arguments, const QString& currentFolder);

// What --help prints.
QString StartUpUsage();

}  // namespace crds
